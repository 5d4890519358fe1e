# Native Linux build: the portable core with the POSIX platform layer, its
# unit tests, and (by option) the sanitizers, fuzz targets and benchmarks.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)

# The fuzz targets are built with the sanitizers and beside the unit tests,
# so that one clang build serves both: every object carries libFuzzer's
# coverage hooks, which stay idle without its main, and only the fuzz
# targets link libFuzzer.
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
if(QV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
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

add_library(qv_core STATIC ${portable_sources} ${posix_sources})
target_include_directories(qv_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_core PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads)

if(QV_FUZZ)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
    foreach(source ${fuzz_sources})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE qv_core)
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
    add_executable(qv_tsan_tests ${thread_test_sources} ${named_thread_tests})
    target_link_libraries(qv_tsan_tests PRIVATE qv_core GTest::gtest GTest::gtest_main)
    target_compile_definitions(qv_tsan_tests PRIVATE QV_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                                     QV_FUZZ_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus")
    # Listed when ctest runs, under the stage's setarch, not after the link.
    # The guiding file's simulations of a mount run on one thread and take
    # minutes under the sanitizer: they stay with the other builds.
    gtest_discover_tests(qv_tsan_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                         TEST_FILTER "-GuidedMountTest.*:GuidingNumbersTest.*")
    return()
endif()

file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
list(FILTER test_sources EXCLUDE REGEX "/tests/win32/")
add_executable(qv_tests ${test_sources})
target_link_libraries(qv_tests PRIVATE qv_core GTest::gtest GTest::gtest_main)
target_compile_definitions(qv_tests PRIVATE QV_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                            QV_FUZZ_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus")
gtest_discover_tests(qv_tests DISCOVERY_TIMEOUT 60)

# Control and command ids are written by the names of the resource headers,
# never as numbers in the C++. The scripts listed here are those whose ids
# have their names everywhere; the check takes all scripts once it is given
# none.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(qv_named_id_scripts astro.rc calculator.rc camerawindow.rc camimport.rc components.rc filedialogs.rc
                        generaldialogs.rc gerberout.rc isolation.rc output.rc pointplot.rc quorvanta.rc reports.rc
                        setupdialogs.rc statustip.rc textsearch.rc)
add_test(NAME check_literals COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-literals ${qv_named_id_scripts})

if(QV_BENCH)
    find_package(benchmark REQUIRED)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
    add_executable(qv_bench ${bench_sources})
    target_link_libraries(qv_bench PRIVATE qv_core benchmark::benchmark benchmark::benchmark_main)
endif()
