# Turns the quasi-geoid kept in the repository (engine/data/SLO-VRP2016-Koper.grid: '#' header
# lines, then one line of whole millimetres per grid row) into a C++ source holding the grid as
# one table of 16-bit values, row by row from north to south. Runs on the build machine at
# build time, also in a cross build:
#   cmake -DGRID=<.grid> -DOUTPUT=<.cpp> -P geoid_table.cmake
set(columns 321)
set(rows 241)
file(STRINGS "${GRID}" lines REGEX "^[0-9]")
list(LENGTH lines row_count)
if(NOT row_count EQUAL rows)
  message(FATAL_ERROR "${GRID}: ${row_count} grid rows, ${rows} expected")
endif()
set(body "")
set(row 0)
foreach(line IN LISTS lines)
  math(EXPR row "${row} + 1")
  if(NOT line MATCHES "^[1-9][0-9]*( [1-9][0-9]*)*$")
    message(FATAL_ERROR "${GRID}: grid row ${row} holds something else than whole numbers")
  endif()
  string(REGEX MATCHALL "[0-9]+" values "${line}")
  list(LENGTH values count)
  if(NOT count EQUAL columns)
    message(FATAL_ERROR "${GRID}: grid row ${row} has ${count} values, ${columns} expected")
  endif()
  string(REPLACE " " "," line "${line}")
  string(APPEND body "${line},\n")
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Made at build time by engine/geoid_table.cmake from engine/data/SLO-VRP2016-Koper.grid.\n"
  "// SLO-VRP2016/Koper, (c) GURS, CC BY 4.0\n"
  "#include \"engine/quasi_geoid_table.h\"\n\n"
  "namespace koravin {\n\n"
  "// A value beyond 65535 would be a narrowing error here, not a wrong height.\n"
  "const std::uint16_t kSloVrp2016KoperMillimetres[kSloVrp2016KoperRows * kSloVrp2016KoperColumns] = {\n"
  "${body}};\n\n"
  "}  // namespace koravin\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
