# vorlix_add_test(<target> SOURCES <files...> LIBS <targets...> [GUI | NO_DISPLAY] [WORKING_DIRECTORY <dir>])
#
# Builds the GoogleTest executable <target> and registers its tests with CTest. Without GUI the
# executable links gtest_main. With GUI it brings its own main, which must create the
# QGuiApplication or QApplication (it needs the display), and both listing and running its tests
# happen under a virtual X server (Xvfb, key auto-repeat off, Mesa's software OpenGL), with Qt's
# and Mesa's caches kept inside the build tree. NO_DISPLAY runs it with DISPLAY and WAYLAND_DISPLAY
# unset (not merely empty), Mesa's cache inside the build tree: what draws without a window system
# must not find one by chance on a developer's desktop.
#
# Tests are named by suite, test and parameter name only (NO_PRETTY_VALUES): GoogleTest's print of
# a parameter, a dump of its bytes when it has no printer, made names of 250 characters, and CTest
# pads every line of its report to the longest name.
set(VORLIX_XVFB_RUN ${CMAKE_CURRENT_LIST_DIR}/xvfb-run-test.sh)

function(vorlix_add_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GUI;NO_DISPLAY" "WORKING_DIRECTORY" "SOURCES;LIBS")
  add_executable(${target} ${arg_SOURCES})
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(cache_dir ${PROJECT_BINARY_DIR}/cache)
  if(arg_NO_DISPLAY)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY XDG_CACHE_HOME=${cache_dir})
  endif()
  if(NOT arg_GUI)
    target_link_libraries(${target} PRIVATE ${arg_LIBS} GTest::gtest_main)
    gtest_discover_tests(${target} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY} NO_PRETTY_VALUES)
    return()
  endif()
  target_link_libraries(${target} PRIVATE ${arg_LIBS} GTest::gtest)
  # The emulator wraps both the test listing at build time and every test run.
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env XDG_CACHE_HOME=${cache_dir} sh ${VORLIX_XVFB_RUN})
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "XDG_CACHE_HOME=${cache_dir}" LABELS gui)
endfunction()
