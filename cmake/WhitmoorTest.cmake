# whitmoor_test(NAME SOURCES file... LIBS lib... [LABELS label...] [SERIAL])
# SERIAL: its tests run with nothing else beside them (tests paced against a real server, whose
# timing a loaded machine would skew).
# A GoogleTest program whose cases CTest sees one by one, so they run in parallel.
function(whitmoor_test name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE whitmoor_options whitmoor_test_headers ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE WHITMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}" RUN_SERIAL ${serial})
endfunction()
