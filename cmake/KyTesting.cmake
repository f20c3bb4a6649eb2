include(GoogleTest)

# The test folders' own code (fixtures, expectations, reference loops) is compiled with -O1: most of a test batch's
# compile time is GCC's -O2 passes over GoogleTest's expanded macros, and the libraries under test keep -O2. Without
# fused multiply-add (-ffp-contract=off) and without -ffast-math, -O1 and -O2 compute the same floating-point values.
set(KY_TEST_OPTIMIZATION "-O1" CACHE STRING "Optimisation of the test executables' own sources in an optimised build")

# ky_add_test_folder(SOURCES ... [LIBS ...] [ENV ...] [TIMEOUT s] [SERIAL] [SERIAL_TESTS filter])
# One GoogleTest executable for the folder it is called from (…/X/Y/tests), labelled "X.Y". SERIAL: its tests run
# with no other test at the same time (they give the X server real input, which would reach other tests' windows).
# SERIAL_TESTS: only the tests this GoogleTest filter names run so ("Suite.*:Other.*"): they keep every core busy,
# and a test beside them would be starved of its time.
function(ky_add_test_folder)
  cmake_parse_arguments(T "SERIAL" "TIMEOUT;SERIAL_TESTS" "SOURCES;LIBS;ENV" ${ARGN})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/tests$" "" rel "${rel}")
  string(REPLACE "/" "." label "${rel}")
  string(REPLACE "." "_" name "${label}")
  set(target "test_${name}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # OpenMP's idle threads sleep at once in the tests as in the program: every executable linking our libraries
  # sets that itself (core/foundation/headers/src/WaitPolicy.cpp), so the tests need no setting of their own.
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} kytesting_main)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:${KY_TEST_OPTIMIZATION}>)
  ky_unity_build(${target})
  set_property(GLOBAL APPEND PROPERTY KY_TEST_TARGETS ${target})
  # An empty value would be dropped on the way and shift the pairs after it (ENVIRONMENT took "RUN_SERIAL").
  set(properties LABELS "${label}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    list(APPEND properties ENVIRONMENT "${T_ENV}")
  endif()
  set(others)
  if(T_SERIAL_TESTS)
    gtest_discover_tests(${target}
      TEST_PREFIX "${label}:"
      TEST_FILTER "${T_SERIAL_TESTS}"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties} RUN_SERIAL TRUE)
    set(others TEST_FILTER "-${T_SERIAL_TESTS}")
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${label}:"
    ${others}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties} RUN_SERIAL ${T_SERIAL})
  set(KY_LAST_TEST_TARGET ${target} PARENT_SCOPE)
endfunction()

# ky_add_benchmark(name SOURCES ... LIBS ...): a Google Benchmark tool in build/bin, never run by CTest.
function(ky_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KY_BUILD_BENCHMARKS OR NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()

# The standard and GoogleTest headers that nearly every test batch parses, precompiled once per group of test
# executables with equal compile options (after all targets exist).
function(ky_precompile_tests)
  get_property(targets GLOBAL PROPERTY KY_TEST_TARGETS)
  ky_precompile_shared(TARGETS ${targets} HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <iterator> <limits> <map> <memory> <optional> <random> <set> <sstream> <stdexcept> <string>
    <thread> <utility> <vector> <gtest/gtest.h>)
endfunction()
