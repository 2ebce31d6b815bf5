# Builds the fuzzers of tests/${SUITE}/fuzz with clang and runs each of TARGETS (comma-separated)
# for a bounded time from the committed seeds.
# Where clang or its libFuzzer runtime is missing it prints "${SUITE} fuzzing skipped", which the
# test reports as skipped.
#   cmake -DSOURCE_DIR=<tree> -DBINARY_DIR=<work folder> -DSECONDS=<per fuzzer> [-DGENERATOR=..]
#         [-DLAUNCHER=ccache] -P run_fuzzers.cmake
cmake_minimum_required(VERSION 3.25)

find_program(CLANGXX NAMES clang++)
find_program(CLANG NAMES clang)
if(NOT CLANGXX OR NOT CLANG)
    message("${SUITE} fuzzing skipped: clang is not installed")
    return()
endif()

set(probe ${BINARY_DIR}/probe)
file(MAKE_DIRECTORY ${probe})
file(WRITE ${probe}/probe.cpp [[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]])
execute_process(COMMAND ${CLANGXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
                WORKING_DIRECTORY ${probe} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message("${SUITE} fuzzing skipped: clang++ cannot link -fsanitize=fuzzer (libclang-rt-dev missing?)\n${output}")
    return()
endif()

set(build ${BINARY_DIR}/build)
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/${SUITE}/fuzz -B ${build}
    -DKESTROVA_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX})
if(GENERATOR)
    list(APPEND configure -G ${GENERATOR})
endif()
if(LAUNCHER)
    list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
if(NOT EXISTS ${build}/CMakeCache.txt)
    execute_process(COMMAND ${configure} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "configuring the fuzzers failed")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel 2 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building the fuzzers failed")
endif()

# Extraction syncs every file it writes; on a memory file system that costs nothing, on a disk it
# would make the run a few dozen inputs a second. Other suites do not mind.
set(scratch)
execute_process(COMMAND ${CMAKE_COMMAND} -E touch /dev/shm/kestrova-fuzz-probe RESULT_VARIABLE result
                OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
    file(REMOVE /dev/shm/kestrova-fuzz-probe)
    set(scratch TMPDIR=/dev/shm)
endif()

string(REPLACE "," ";" targets "${TARGETS}")
foreach(name ${targets})
    # New inputs go to a working corpus in the build tree; the committed seeds stay as they are.
    set(corpus ${BINARY_DIR}/corpus/${name})
    file(MAKE_DIRECTORY ${corpus} ${BINARY_DIR}/artifacts)
    file(GLOB seeds ${SOURCE_DIR}/tests/${SUITE}/fuzz/corpus/${name}/*)
    file(COPY ${seeds} DESTINATION ${corpus})
    message("fuzz_${name}: ${SECONDS} s")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${scratch} ${build}/fuzz_${name} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                            -max_len=8192 -print_final_stats=1 -artifact_prefix=${BINARY_DIR}/artifacts/${name}-
                            ${corpus}
                    WORKING_DIRECTORY ${BINARY_DIR} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "fuzz_${name} found a failing input; it is in ${BINARY_DIR}/artifacts")
    endif()
endforeach()
