# Shared build rules: warnings as errors for our own code, sanitizers by preset, and the
# helpers every folder uses to declare its library, programs and tests.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

if(TESSARO_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TESSARO_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

set(TESSARO_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

function(tessaro_warnings target)
    target_compile_options(${target} PRIVATE ${TESSARO_WARNINGS})
endfunction()

# tessaro_library(name SOURCES a.cpp ... [DEPS lib ...])
# A library's include path is its own folder and, through DEPS, the folders of the
# libraries it links, nothing else: each library publishes a root of its own that holds
# only a link to its folder (so "control/RadioPower.h" still names the header), and a
# header of a library not linked is not found. An arrow the layers do not allow fails
# the build instead of creeping in.
function(tessaro_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tessaro_warnings(${name})
endfunction()

# tessaro_program(name SOURCES ... [DEPS ...])
function(tessaro_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    tessaro_warnings(${name})
endfunction()

# The environment every test runs in: its own device folder, headless SDL, dummy audio.
function(tessaro_test_environment test)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT
        "TESSARO_DEVICE=${CMAKE_BINARY_DIR}/test-devices/${test};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;SDL_RENDER_DRIVER=software;TESSARO_BIN=${CMAKE_BINARY_DIR}/bin;TESSARO_SOURCE=${CMAKE_SOURCE_DIR}")
endfunction()

# tessaro_test(name SOURCES ... [DEPS ...] [LABELS unit|e2e|bench-smoke] [TIMEOUT s])
# One GoogleTest program is one CTest test.
find_package(GTest REQUIRED)
function(tessaro_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    tessaro_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
    tessaro_test_environment(${name})
endfunction()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# tessaro_bench(name SOURCES ... [DEPS ...]): a Google Benchmark program, also run once
# briefly by CTest (label bench-smoke) so that it keeps working.
function(tessaro_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
    tessaro_warnings(${name})
    add_test(NAME ${name}-smoke COMMAND ${name} --benchmark_min_time=0.001)
    set_tests_properties(${name}-smoke PROPERTIES LABELS bench-smoke TIMEOUT 300)
    tessaro_test_environment(${name}-smoke)
endfunction()
include(${CMAKE_SOURCE_DIR}/cmake/Resources.cmake OPTIONAL)
