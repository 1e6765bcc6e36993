# brisvale_add_fuzz_target(NAME name SOURCES a.cpp b.cpp [INCLUDES dir...] [FLAGS flag...]
#                          [LIBS lib...] [SEEDS file...] [RUNS n] [SECONDS s])
# Builds a libFuzzer target with clang++ (-fsanitize=fuzzer,address,undefined), whatever compiler
# the project uses (FLAGS go to the compiler, LIBS after the sources), and runs it briefly as a
# test (labels "fuzz" and its folder): RUNS inputs (default 100000) or
# SECONDS of fuzzing (default 10), whichever ends first, starting from the SEEDS. Nothing is
# written into the source tree. Where clang++ is missing the target and its test are left out.
find_program(BRISVALE_FUZZ_CLANGXX NAMES clang++ clang++-14 clang++-15 clang++-16)

function(brisvale_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;RUNS;SECONDS" "SOURCES;INCLUDES;FLAGS;LIBS;SEEDS" ${ARGN})
  if(NOT BRISVALE_FUZZ_CLANGXX)
    message(STATUS "clang++ not found: fuzz target ${F_NAME} left out")
    return()
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 100000)
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 10)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME})
  set(flags -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined)
  foreach(dir IN LISTS F_INCLUDES)
    list(APPEND flags -I${dir})
  endforeach()
  list(APPEND flags ${F_FLAGS})
  set(sources "")
  foreach(src IN LISTS F_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    list(APPEND sources ${abs})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${BRISVALE_FUZZ_CLANGXX} ${flags} -MD -MF ${out}.d ${sources} ${F_LIBS} -o ${out}
    DEPENDS ${sources}
    DEPFILE ${out}.d
    COMMENT "Building fuzz target ${F_NAME} with clang++"
    VERBATIM)
  add_custom_target(${F_NAME}_fuzzer ALL DEPENDS ${out})

  set(seeds "")
  foreach(seed IN LISTS F_SEEDS)
    get_filename_component(abs ${seed} ABSOLUTE)
    list(APPEND seeds ${abs})
  endforeach()
  string(REPLACE ";" "," seed_list "${seeds}")
  set(args -runs=${F_RUNS} -max_total_time=${F_SECONDS} -timeout=5 -rss_limit_mb=2048
           -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-)
  if(seed_list)
    list(APPEND args -seed_inputs=${seed_list})
  endif()
  add_test(NAME Fuzz.${F_NAME} COMMAND ${out} ${args} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  brisvale_label_test(Fuzz.${F_NAME} fuzz)
  set_tests_properties(Fuzz.${F_NAME} PROPERTIES TIMEOUT 60
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=halt_on_error=1")
endfunction()
