# cmake -DBUILD=dir -DPREFIX=dir -DCLI=a|b -DDIALOG=a|b -DDEV=a|b -DQGIS=a|b -DPYTHON=a|b -DCLI_PROGRAM=path -DMANDIR=dir
#       -DVERSION=v [-DEMULATOR=cmd] -P check_layout.cmake
# Installs BUILD into PREFIX (removed before and after) with each component alone, then all of
# them, and compares the files there with the expected relative paths. The installed
# koravin-cli must run, and the man pages must format without a warning.
string(REPLACE "|" ";" cli "${CLI}")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
string(REPLACE "|" ";" dialog "${DIALOG}")
string(REPLACE "|" ";" dev "${DEV}")
string(REPLACE "|" ";" qgis "${QGIS}")
string(REPLACE "|" ";" python "${PYTHON}")
unset(ENV{DESTDIR})

function(fail text)
  file(REMOVE_RECURSE "${PREFIX}")
  message(FATAL_ERROR "${text}")
endfunction()

# install_and_compare(label expected... [COMPONENT name])
function(install_and_compare label)
  cmake_parse_arguments(A "" "COMPONENT" "" ${ARGN})
  set(component_args)
  if(A_COMPONENT)
    set(component_args --component ${A_COMPONENT})
  endif()
  file(REMOVE_RECURSE "${PREFIX}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                          ${component_args}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    fail("cmake --install (${label}) failed:\n${output}")
  endif()
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
  set(expected ${A_UNPARSED_ARGUMENTS})
  list(REMOVE_DUPLICATES expected)
  list(SORT expected)
  list(SORT found)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " expected "${expected}")
    string(REPLACE ";" "\n  " found "${found}")
    fail("cmake --install (${label}) laid out\n  ${found}\nexpected\n  ${expected}")
  endif()
endfunction()

install_and_compare("component cli" ${cli} COMPONENT cli)
if(dialog)
  install_and_compare("component dialog" ${dialog} COMPONENT dialog)
endif()
install_and_compare("component dev" ${dev} COMPONENT dev)
install_and_compare("component qgis" ${qgis} COMPONENT qgis)
if(python)
  install_and_compare("component python" ${python} COMPONENT python)
endif()
install_and_compare("all components" ${cli} ${dialog} ${dev} ${qgis} ${python})

execute_process(COMMAND ${EMULATOR} "${PREFIX}/${CLI_PROGRAM}" --version
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed OR NOT output MATCHES "^koravin-cli ${VERSION}")
  fail("the installed koravin-cli --version gave (${failed}):\n${output}")
endif()

# The warnings Debian's lintian reports for man pages come from this same call.
find_program(MAN man)
if(MAN)
  file(GLOB pages "${PREFIX}/${MANDIR}/man1/*.1")
  foreach(page IN LISTS pages)
    execute_process(COMMAND "${MAN}" --warnings -E UTF-8 -l -Tutf8 -Z "${page}"
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE warnings)
    if(failed OR NOT warnings STREQUAL "")
      fail("man finds fault with ${page}:\n${warnings}")
    endif()
  endforeach()
endif()

file(REMOVE_RECURSE "${PREFIX}")
