# Native Linux build: the portable core with the POSIX platform layer, its
# unit tests, and (by option) the sanitizers, fuzz targets and benchmarks.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)

# The fuzz targets are built with the sanitizers and beside the unit tests,
# so that one clang build serves both: the library's objects carry
# libFuzzer's coverage hooks, which stay idle without its main, and only the
# fuzz targets link libFuzzer. The unit tests' own objects go without them.
if(QV_FUZZ)
    set(QV_SANITIZE ON)
endif()
if(QV_TSAN AND QV_SANITIZE)
    message(FATAL_ERROR "QV_TSAN goes in a build of its own: ThreadSanitizer does not mix with the others")
endif()
if(QV_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# The test files (under tests/) that run threads besides those in
# tests/threads/, with the test helpers they need: what the ThreadSanitizer
# build (QV_TSAN) compiles.
set(qv_thread_tests
    core/cell_test.cpp core/threadend_test.cpp
    shell/worker_test.cpp shell/autoroute_test.cpp shell/isolationworker_test.cpp
    shell/moonthread_test.cpp shell/astrostack_test.cpp
    astro/guiding_test.cpp astro/cameracapture_test.cpp astro/cameracalibration_test.cpp
    format/nativefile_test.cpp
    render/repaint_test.cpp render/backbuffer_test.cpp
    render/renderdoc.cpp render/image_compare.cpp)

# The test files find their data through tests/testpaths.cpp, the one test
# object that holds the tree's absolute paths; the others are alike in
# every clone, so the compiler cache serves them to a fresh clone.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/testpaths.cpp PROPERTIES COMPILE_DEFINITIONS
    "QV_TEST_DATA=\"${CMAKE_SOURCE_DIR}/tests/data\";QV_FUZZ_CORPUS=\"${CMAKE_SOURCE_DIR}/fuzz/corpus\"")

# qv_test_batches(OUT SOURCES...): the test files compiled in batches, one
# object for up to eight files of a folder. The GoogleTest and library
# headers a batch shares are read once, which makes a build of the tests
# about three times quicker. A batch includes its files by their path in
# the tree, so it reads the same in every clone and the compiler cache
# serves it to a fresh one; a file added to a folder changes that folder's
# batches only. Test objects are made for a quick build, not a quick run:
# the time the tests take is spent in the library, which keeps its flags.
# -Og is g++'s quickest compile that still inlines the small helpers;
# clang's -Og is its -O1, and an instrumented -O1 compile takes more than
# twice as long as -O0. (g++ warns of a test whose fixture is in an
# anonymous namespace once the file is not the one it compiles; that is
# sound in a batch as alone.)
set(qv_test_options $<IF:$<CXX_COMPILER_ID:GNU>,-Og,-O0> -g1 $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
function(qv_test_batches out)
    set(batches "")
    set(by_folder "")
    foreach(source ${ARGN})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
        get_filename_component(folder ${relative} DIRECTORY)
        string(REPLACE "/" "-" folder ${folder})
        list(APPEND by_folder ${folder})
        set(files_${folder} ${files_${folder}} ${relative})
    endforeach()
    list(REMOVE_DUPLICATES by_folder)
    foreach(folder ${by_folder})
        list(SORT files_${folder})
        set(text "")
        set(count 0)
        set(number 0)
        foreach(relative ${files_${folder}})
            string(APPEND text "#include \"${relative}\"\n")
            math(EXPR count "${count} + 1")
            if(count EQUAL 8)
                set(batch ${CMAKE_BINARY_DIR}/test-batches/${folder}-${number}.cpp)
                file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
                list(APPEND batches ${batch})
                set(text "")
                set(count 0)
                math(EXPR number "${number} + 1")
            endif()
        endforeach()
        if(count GREATER 0)
            set(batch ${CMAKE_BINARY_DIR}/test-batches/${folder}-${number}.cpp)
            file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
            list(APPEND batches ${batch})
        endif()
    endforeach()
    set(${out} ${batches} PARENT_SCOPE)
endfunction()

add_library(qv_core STATIC ${portable_sources} ${posix_sources})
target_include_directories(qv_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_core PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads)
if(QV_FUZZ)
    target_compile_options(qv_core PRIVATE -fsanitize=fuzzer-no-link)
endif()

if(QV_FUZZ)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
    foreach(source ${fuzz_sources})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE qv_core)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    endforeach()
endif()

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# The ThreadSanitizer build makes only the tests that run threads: the
# workers against a repaint of the same document (tests/threads/), the
# workers' own tests and those of the parallel readers and writers, the
# repaint bands and the Cell pool. Nothing else is built there, so the
# stage costs one compile of the library and a few test files.
if(QV_TSAN)
    file(GLOB thread_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/threads/*.cpp)
    list(TRANSFORM qv_thread_tests PREPEND ${CMAKE_SOURCE_DIR}/tests/ OUTPUT_VARIABLE named_thread_tests)
    qv_test_batches(thread_test_batches ${thread_test_sources} ${named_thread_tests})
    add_executable(qv_tsan_tests ${thread_test_batches} ${CMAKE_SOURCE_DIR}/tests/testpaths.cpp)
    target_compile_options(qv_tsan_tests PRIVATE ${qv_test_options})
    target_link_libraries(qv_tsan_tests PRIVATE qv_core GTest::gtest GTest::gtest_main)
    # Listed when ctest runs, under the stage's setarch, not after the link.
    # The guiding file's simulations of a mount run on one thread and take
    # minutes under the sanitizer: they stay with the other builds.
    gtest_discover_tests(qv_tsan_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                         TEST_FILTER "-GuidedMountTest.*:GuidingNumbersTest.*")
    return()
endif()

file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
list(FILTER test_sources EXCLUDE REGEX "/tests/win32/|/tests/testpaths\\.cpp$")
qv_test_batches(test_batches ${test_sources})
add_executable(qv_tests ${test_batches} ${CMAKE_SOURCE_DIR}/tests/testpaths.cpp)
target_compile_options(qv_tests PRIVATE ${qv_test_options})
target_link_libraries(qv_tests PRIVATE qv_core GTest::gtest GTest::gtest_main)
if(QV_SANITIZE)
    # Under the sanitizers a test process spends about a second starting
    # (relocating and instrumenting a binary of 190 MB), longer than most
    # tests run: these tests run in shards of one process each, while the
    # native build keeps one process per test, so that a test leaning on
    # what another left behind still shows there.
    set(sanitizer_shards 16)
    math(EXPR last_shard "${sanitizer_shards} - 1")
    foreach(shard RANGE ${last_shard})
        add_test(NAME qv_tests_shard_${shard} COMMAND qv_tests)
        set_tests_properties(qv_tests_shard_${shard} PROPERTIES TIMEOUT 3600 ENVIRONMENT
            "GTEST_TOTAL_SHARDS=${sanitizer_shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
else()
    gtest_discover_tests(qv_tests DISCOVERY_TIMEOUT 60)
endif()

# Control and command ids are written by the names of the resource headers,
# never as numbers in the C++: the check runs over every resource script.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME check_literals COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-literals)

if(QV_BENCH)
    find_package(benchmark REQUIRED)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
    add_executable(qv_bench ${bench_sources})
    target_link_libraries(qv_bench PRIVATE qv_core benchmark::benchmark benchmark::benchmark_main)
endif()
