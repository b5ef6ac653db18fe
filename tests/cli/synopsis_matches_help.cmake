# The README's and the man page's synopsis say what the usage lines of --help say, form by
# form, blanks aside.
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
execute_process(COMMAND ${EMULATOR} "${CLI}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "koravin-cli --help ended with ${status}")
endif()
string(REPLACE "\r\n" "\n" help "${help}")
string(FIND "${help}" "\n\n" end)
string(SUBSTRING "${help}" 0 ${end} usage)
string(REGEX REPLACE "^Usage: " "" usage "${usage}")
string(REGEX REPLACE "[ \n]+" " " usage "${usage}")

# The README: the block under "### The command line".
file(READ "${README}" readme)
string(REGEX MATCH "\n### The command line\n\n```\n([^`]*)\n```" found "${readme}")
string(REGEX REPLACE "[ \n]+" " " readme_synopsis "${CMAKE_MATCH_1}")

# The man page: its SYNOPSIS from roff to the text a terminal shows.
file(READ "${MAN}" man)
string(REGEX MATCH "\n[.]SH SYNOPSIS(\n.*)\n[.]SH DESCRIPTION" found "${man}")
set(synopsis "${CMAKE_MATCH_1}")
foreach(escape "\\%" "\\~" "\\|" "\\fR" "\\fP")
  string(REPLACE "${escape}" "" synopsis "${synopsis}")
endforeach()
string(REPLACE "\\-" "-" synopsis "${synopsis}")
string(REGEX REPLACE "\n[.]OP ([^\n]*)" "\n[\\1]" synopsis "${synopsis}")  # an optional argument
# Alternating fonts: the words without blanks between them.
while(synopsis MATCHES "\n[.](BR|RI|IR) ([^\n]*)")
  set(line "${CMAKE_MATCH_0}")
  string(REPLACE " " "" words "${CMAKE_MATCH_2}")
  string(REPLACE "${line}" "\n${words}" synopsis "${synopsis}")
endwhile()
string(REGEX REPLACE "\n[.](B|SY) " "\n" synopsis "${synopsis}")
string(REPLACE "\n.YS" "" synopsis "${synopsis}")
string(REGEX REPLACE "[ \n]+" " " man_synopsis "${synopsis}")
string(STRIP "${man_synopsis}" man_synopsis)

set(failures "")
if(NOT readme_synopsis STREQUAL usage)
  string(APPEND failures "the README's synopsis\n  ${readme_synopsis}\nis not --help's\n  ${usage}\n")
endif()
if(NOT man_synopsis STREQUAL usage)
  string(APPEND failures "the man page's synopsis\n  ${man_synopsis}\nis not --help's\n  ${usage}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
