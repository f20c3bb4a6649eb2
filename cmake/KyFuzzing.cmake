# Coverage-guided fuzzing (clang's libFuzzer) in a build tree of its own: see tools/fuzz/run.sh.
# With KY_BUILD_FUZZERS every library is instrumented for coverage and built with AddressSanitizer and
# UndefinedBehaviorSanitizer; only the harnesses link libFuzzer's driver.
include_guard(GLOBAL)

# KY_FUZZ_CHECK: the same targets compiled and linked by clang without the instrumentation, a cheap check that the
# fuzz build still builds (tools/fuzz/run.sh --check; the harnesses then run inputs but are not guided).
option(KY_FUZZ_CHECK "With KY_BUILD_FUZZERS, build the fuzz targets without instrumenting the libraries" OFF)

if(KY_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KY_BUILD_FUZZERS needs clang (configure with CC=clang CXX=clang++)")
  endif()
  if(NOT KY_FUZZ_CHECK)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  add_custom_target(fuzzers)
endif()

# ky_add_fuzzer(name SOURCES ... [LIBS ...] [SEEDS path-or-glob ...] [MAX_LEN bytes] [DEFINES ...])
# A harness defining LLVMFuzzerTestOneInput, built to build-fuzz/bin/fuzz-<name>. SEEDS are files, folders or globs
# (relative to the calling folder, or absolute; KY_TESTDATA_DIR may be used) whose small files start its corpus.
function(ky_add_fuzzer name)
  if(NOT KY_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;LIBS;SEEDS;DEFINES" ${ARGN})
  set(target fuzz-${name})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  if(F_DEFINES)
    target_compile_definitions(${target} PRIVATE ${F_DEFINES})
  endif()
  add_dependencies(fuzzers ${target})
  set(seeds "")
  foreach(seed ${F_SEEDS})
    if(NOT IS_ABSOLUTE "${seed}")
      set(seed "${CMAKE_CURRENT_SOURCE_DIR}/${seed}")
    endif()
    list(APPEND seeds "${seed}")
  endforeach()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 65536)
  endif()
  list(JOIN seeds "|" seed_text)
  set_property(GLOBAL APPEND PROPERTY KY_FUZZ_MANIFEST "${name}\t$<TARGET_FILE:${target}>\t${F_MAX_LEN}\t${seed_text}")
endfunction()

# build-fuzz/fuzz-targets.tsv: one line per harness (name, binary, largest input, seeds), read by tools/fuzz/run.sh.
function(ky_write_fuzz_manifest)
  if(NOT KY_BUILD_FUZZERS)
    return()
  endif()
  get_property(lines GLOBAL PROPERTY KY_FUZZ_MANIFEST)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzz-targets.tsv" CONTENT "${text}\n")
endfunction()
