# cmake -DBUILD=dir -DPREFIX=dir -DWORK=dir -DSOURCE=file.c -DCC=compiler -DCLI=koravin-cli
#       -DINPUT=tocke.xyz -DVERSION=v -DWINDOWS=0|1 [-DEMULATOR=cmd] -DNM=nm -DOBJDUMP=objdump
#       -P c_abi.cmake
# Installs the library's component into PREFIX and checks the shared library there: its
# SONAME (libkoravin.so.1) and that it exports the koravin_* functions and nothing else
# (nm -D on ELF, the export table of koravin.dll on Windows). Then builds the C program
# SOURCE as C11 against the installed header and library alone (pkg-config's flags from the
# installed koravin.pc) and runs it against koravin-cli's outputs of the same input. The
# programs run in WORK with relative file names, so that the Windows build's run them under
# wine as on Linux (a Windows program takes no Linux absolute path for a file).
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
unset(ENV{DESTDIR})
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
file(MAKE_DIRECTORY "${WORK}/cli" "${WORK}/run")
function(fail text)
  file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
  message(FATAL_ERROR "${text}")
endfunction()
function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    fail("${what} failed (${failed}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run("cmake --install --component dev" "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
    --component dev)

# The exported symbols.
if(WINDOWS)
  file(GLOB_RECURSE library "${PREFIX}/*/koravin.dll")
  run("objdump -p koravin.dll" "${OBJDUMP}" -p "${library}")
  # The names of the export table: lines "\t[ n] name" after "[Ordinal/Name Pointer] Table".
  string(REGEX REPLACE ".*\\[Ordinal/Name Pointer\\] Table[^\n]*\n" "" table "${output}")
  string(REGEX REPLACE "\n\n.*" "" table "${table}")
  string(REGEX MATCHALL "\\] [^\n]+" exported "${table}")
  # The "] " before each name off the whole list at once (list(TRANSFORM ... REPLACE "^...")
  # anchors at the first element only).
  string(REPLACE "] " "" exported "${exported}")
else()
  file(GLOB_RECURSE library "${PREFIX}/*/libkoravin.so.1")
  if(NOT library)
    fail("no libkoravin.so.1 installed")
  endif()
  run("objdump -p" "${OBJDUMP}" -p "${library}")
  if(NOT output MATCHES "\n +SONAME +libkoravin\\.so\\.1\n")
    fail("libkoravin.so.1 has not the SONAME libkoravin.so.1:\n${output}")
  endif()
  run("nm -D" "${NM}" -D --defined-only "${library}")
  string(REGEX MATCHALL "[^\n]+" lines "${output}")
  set(exported)
  foreach(line IN LISTS lines)
    # "address type name"; the version node (an absolute symbol KORAVIN_1) names no code.
    if(line MATCHES "^[0-9a-f]* ([A-Za-z]) ([^ ]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "A")
      list(APPEND exported "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  list(TRANSFORM exported REPLACE "@.*$" "")
endif()
set(foreign ${exported})
list(FILTER foreign EXCLUDE REGEX "^koravin_[a-z_]+$")
if(foreign OR NOT "koravin_transform" IN_LIST exported OR NOT "koravin_last_error" IN_LIST exported)
  string(REPLACE ";" "\n  " exported "${exported}")
  fail("the shared library must export koravin_* alone; it exports\n  ${exported}")
endif()

# The C program, built as C11 with the flags of the installed koravin.pc.
set(ENV{PKG_CONFIG_PATH} "")
file(GLOB_RECURSE pc "${PREFIX}/*/pkgconfig/koravin.pc")
get_filename_component(pc_dir "${pc}" DIRECTORY)
run("pkg-config" pkg-config --with-path=${pc_dir} --cflags --libs koravin)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run("pkg-config --modversion" pkg-config --with-path=${pc_dir} --modversion koravin)
if(NOT output STREQUAL "${VERSION}\n")
  fail("koravin.pc gives the version ${output}")
endif()
set(program "${WORK}/c_abi_test")
set(link)
if(WINDOWS)
  set(program "${program}.exe")
else()  # found where it is installed, not on the system's path
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-L(.+)$")
      list(APPEND link "-Wl,-rpath,${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
run("compiling the C program" "${CC}" -std=c11 -Wall -Wextra -Wpedantic -Werror
    "${SOURCE}" ${flags} ${link} -lm -o "${program}")
if(WINDOWS)  # the DLL beside the program, where Windows looks first
  file(COPY "${library}" DESTINATION "${WORK}")
endif()

# The command line's outputs of the same input, in WORK: tocke.xyz, cli/ and run/.
configure_file("${INPUT}" "${WORK}/tocke.xyz" COPYONLY)
run("koravin-cli to ITRF2014" ${EMULATOR} "${CLI}" --date 2021-07-01 -q -o cli tocke.xyz)
run("koravin-cli to D96/TM" ${EMULATOR} "${CLI}" --from ITRF2014 --to D96-17
    --etrs-coordinates tm --etrs-height svs2010 --date 2021-07-01 -q -o cli tocke.xyz)
run("the C program" ${EMULATOR} "${program}" "${VERSION}" tocke.xyz cli run)
if(NOT output MATCHES "c_abi_test: every check passed")
  fail("the C program did not say that every check passed:\n${output}")
endif()
message(STATUS "${output}")
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
