# cmake -DSOURCE=dir -DLIBRARY=libkoravin.so.1 -DPYTHON=python3 -DVERSION=v -DWORK=dir
#       -P plugin_zip.cmake
# scripts/plugin-zip.sh packs the plugin for QGIS's "Install from ZIP": the folder
# koravin_processing/ with its Python files, metadata.txt, the licence and the library
# beside them, and nothing else (no __pycache__ or .pyc, whatever the source folder holds).
# Unpacked, the plugin's ctypes layer finds the library beside it without KORAVIN_LIBRARY.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${SOURCE}/scripts/plugin-zip.sh" "${WORK}/koravin_processing.zip"
                        "${LIBRARY}"
                RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "plugin-zip.sh failed (${failed}):\n${output}")
endif()
execute_process(COMMAND unzip -Z1 "${WORK}/koravin_processing.zip"
                RESULT_VARIABLE failed OUTPUT_VARIABLE listing ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "unzip -Z1 failed (${failed}):\n${output}")
endif()
string(REGEX MATCHALL "[^\n]+" entries "${listing}")
list(SORT entries)
get_filename_component(library_name "${LIBRARY}" NAME)
set(expected koravin_processing/ koravin_processing/LICENSE koravin_processing/__init__.py
             koravin_processing/algorithms.py koravin_processing/library.py
             koravin_processing/metadata.txt koravin_processing/plugin.py
             koravin_processing/provider.py koravin_processing/${library_name})
list(SORT expected)
if(NOT entries STREQUAL expected)
  string(REPLACE ";" "\n  " entries "${entries}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "the zip holds\n  ${entries}\nexpected\n  ${expected}")
endif()

file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND unzip -q "${WORK}/koravin_processing.zip" -d "${WORK}/unpacked"
                RESULT_VARIABLE failed ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "unzip failed (${failed}):\n${output}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=KORAVIN_LIBRARY
          "${PYTHON}" -B -c "import sys; sys.path.insert(0, sys.argv[1])
from koravin_processing import library
print(library.version(), library.library()._name)" "${WORK}/unpacked"
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed OR NOT output STREQUAL "${VERSION} ${WORK}/unpacked/koravin_processing/${library_name}\n")
  message(FATAL_ERROR "the unpacked plugin does not load the library beside it:\n${output}")
endif()
file(REMOVE_RECURSE "${WORK}")
