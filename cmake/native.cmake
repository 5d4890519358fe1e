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
if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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
file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
list(FILTER test_sources EXCLUDE REGEX "/tests/win32/")
add_executable(qv_tests ${test_sources})
target_link_libraries(qv_tests PRIVATE qv_core GTest::gtest GTest::gtest_main)
target_compile_definitions(qv_tests PRIVATE QV_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                            QV_FUZZ_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus")
include(GoogleTest)
gtest_discover_tests(qv_tests DISCOVERY_TIMEOUT 60)

if(QV_BENCH)
    find_package(benchmark REQUIRED)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
    add_executable(qv_bench ${bench_sources})
    target_link_libraries(qv_bench PRIVATE qv_core benchmark::benchmark benchmark::benchmark_main)
endif()
