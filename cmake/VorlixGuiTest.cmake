# vorlix_add_gui_test(<target>): registers the GoogleTest executable <target> with CTest so that
# listing and running its tests both happen under a virtual X server (Xvfb, key auto-repeat off,
# Mesa's software OpenGL), with Qt's and Mesa's caches kept inside the build tree.
#
# The executable must create its QGuiApplication or QApplication itself (it needs the display).
set(VORLIX_XVFB_RUN ${CMAKE_CURRENT_LIST_DIR}/xvfb-run-test.sh)

function(vorlix_add_gui_test target)
  set(cache_dir ${PROJECT_BINARY_DIR}/cache)
  # The emulator wraps both the test listing at build time and every test run.
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env XDG_CACHE_HOME=${cache_dir} sh ${VORLIX_XVFB_RUN})
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "XDG_CACHE_HOME=${cache_dir}" LABELS gui)
endfunction()
