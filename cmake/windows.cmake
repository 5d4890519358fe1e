# Windows build (mingw-w64 -posix, x86_64): Quorvanta.exe, statically linked,
# and qv_wintests.exe, which holds every Win32 test and runs under Wine as one
# ctest entry (a Wine process takes seconds to start).
#
# QV_WIN_DEPS names the folder where the setup script installed the
# cross-built libpng and libjpeg-turbo (zlib comes from Debian's mingw package).
set(QV_WIN_DEPS "" CACHE PATH "Prefix of the cross-built libpng and libjpeg")
enable_language(RC)

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++)

find_library(QV_ZLIB libz.a REQUIRED)
set(QV_PNG ${QV_WIN_DEPS}/lib/libpng16.a)
set(QV_JPEG ${QV_WIN_DEPS}/lib/libjpeg.a)
if(NOT EXISTS ${QV_PNG} OR NOT EXISTS ${QV_JPEG})
    message(FATAL_ERROR "libpng and libjpeg for Windows are missing in '${QV_WIN_DEPS}': run scripts/setup")
endif()
set(win_libs ${QV_PNG} ${QV_JPEG} ${QV_ZLIB} winmm comctl32 comdlg32 gdi32 user32 shell32 ole32 advapi32 winspool setupapi)

add_library(qv_core STATIC ${portable_sources} ${win32_sources})
target_include_directories(qv_core PUBLIC ${CMAKE_SOURCE_DIR} ${QV_WIN_DEPS}/include)
target_link_libraries(qv_core PUBLIC ${win_libs})

set(resource_script ${CMAKE_SOURCE_DIR}/resources/quorvanta.rc)
# windres does not report what the script includes, so every file under
# resources/ counts as a dependency of the script.
file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
list(REMOVE_ITEM resource_files ${resource_script})
set_source_files_properties(${resource_script} PROPERTIES OBJECT_DEPENDS "${resource_files}")
add_executable(Quorvanta WIN32 ${CMAKE_SOURCE_DIR}/shell/win32/main.cpp ${resource_script})
target_link_libraries(Quorvanta PRIVATE qv_core)
set_target_properties(Quorvanta PROPERTIES OUTPUT_NAME Quorvanta)

# The spelling word list beside the program, made from the system's (the
# set-up installs it); the list built into the program is a short one. The
# program adds the user's words to this file, so it is made only once.
set(system_words /usr/share/dict/american-english)
if(EXISTS ${system_words})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Quorvanta.lex
        COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/make-lexicon ${system_words} ${CMAKE_BINARY_DIR}/Quorvanta.lex
        DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-lexicon VERBATIM)
    add_custom_target(lexicon ALL DEPENDS ${CMAKE_BINARY_DIR}/Quorvanta.lex)
    add_dependencies(Quorvanta lexicon)
endif()

# GoogleTest from Debian's source tree, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
file(GLOB_RECURSE wintest_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*.cpp)
add_executable(qv_wintests ${wintest_sources} ${CMAKE_SOURCE_DIR}/tests/testpaths.cpp ${resource_script})
target_link_libraries(qv_wintests PRIVATE qv_core gtest gtest_main)
# Test objects are made for a quick build (-Og, g++'s quickest that still
# inlines); the program they drive keeps its flags.
target_compile_options(qv_wintests PRIVATE -Og)
# Screenshots that a person may look at go to QV_TEST_OUTPUT. Only
# tests/testpaths.cpp holds the paths, so the other test objects are alike
# in every clone.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/testpaths.cpp PROPERTIES COMPILE_DEFINITIONS
    "QV_TEST_DATA=\"Z:${CMAKE_SOURCE_DIR}/tests/data\";QV_TEST_OUTPUT=\"Z:${CMAKE_BINARY_DIR}/test-output\"")
# The Wine tests run in four shards side by side, each with its own Wine
# prefix and its own private X server, so no shard sees another's windows,
# registry or focus. The X server numbers are set apart because two
# xvfb-run started at once can pick the same free number.
set(wintest_shards 4)
math(EXPR last_shard "${wintest_shards} - 1")
foreach(shard RANGE ${last_shard})
  math(EXPR first_display "120 + 10 * ${shard}")
  add_test(NAME wintests_${shard} COMMAND qv_wintests)
  set_tests_properties(wintests_${shard} PROPERTIES TIMEOUT 1800 ENVIRONMENT
    "GTEST_TOTAL_SHARDS=${wintest_shards};GTEST_SHARD_INDEX=${shard};QV_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-${shard};DISPLAY=;QV_XVFB_FIRST=${first_display}")
endforeach()

# Printing to real print queues: a private CUPS scheduler with two queues
# that write files, started and stopped by the script (skipped without cupsd).
add_test(NAME winprint COMMAND ${CMAKE_SOURCE_DIR}/tests/win32/print-to-queue $<TARGET_FILE:qv_wintests>)
set_tests_properties(winprint PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT "DISPLAY=;QV_XVFB_FIRST=160")

# Gerber Out's layer files drawn by gerbv and compared with the program's
# own pictures (skipped without gerbv).
add_test(NAME wingerbv COMMAND ${CMAKE_SOURCE_DIR}/tests/win32/gerber-to-gerbv $<TARGET_FILE:qv_wintests>)
set_tests_properties(wingerbv PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 ENVIRONMENT "DISPLAY=;QV_XVFB_FIRST=170")
# The program walked as a person would, under Wine with xdotool's real
# input on a private X server (skipped without xdotool, Xvfb or import).
add_test(NAME winwalk COMMAND ${CMAKE_SOURCE_DIR}/tests/win32/xwalk ${CMAKE_BINARY_DIR})
set_tests_properties(winwalk PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT
  "DISPLAY=;QV_XVFB_FIRST=180;QV_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-walk")
