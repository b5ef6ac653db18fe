# cmake -DBUILD=dir -DPREFIX=dir -DSOURCE=dir -DWORK=dir -DGENERATOR=name -P consumer.cmake
# Installs the library's component into PREFIX, builds the consumer project in SOURCE
# against it alone (no path into the source or build tree) and runs it.
unset(ENV{DESTDIR})
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(failed)
    file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()
run("cmake --install --component dev" "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
    --component dev)
run("configuring the consumer" "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_CXX_COMPILER=${CXX})
run("building the consumer" "${CMAKE_COMMAND}" --build "${WORK}")
run("the consumer" "${WORK}/consumer")
if(NOT output MATCHES "^4292[0-9]+\\.[0-9]+ 1113[0-9]+\\.[0-9]+ 4569[0-9]+\\.[0-9]+\n$")
  file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
  message(FATAL_ERROR "the consumer printed: ${output}")
endif()
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
