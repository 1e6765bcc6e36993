# brisvale_add_test(NAME name SOURCES a.cpp b.cpp DEPENDS lib1 lib2 [LABELS l] [NO_MAIN])
# One test executable per unit; links GoogleTest and the shared Qt-aware main, and registers each
# test case with CTest. Widgets run on the offscreen platform.
function(brisvale_add_test)
  cmake_parse_arguments(T "NO_MAIN" "NAME;TIMEOUT" "SOURCES;DEPENDS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPENDS} GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${T_NAME} PRIVATE brisvale_test_main)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The main sets QT_QPA_PLATFORM itself; ENVIRONMENT entries are joined with escaped ";" so
  # they survive the round trip through the discovery script.
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(JOIN T_LABELS "\\;" labels)
    list(APPEND props LABELS "${labels}")
  endif()
  if(T_ENVIRONMENT)
    list(JOIN T_ENVIRONMENT "\\;" env)
    list(APPEND props ENVIRONMENT "${env}")
  endif()
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# Screenshot tests (label "screenshots") render screens in both languages, at 1100 x 760 and
# 420 x 760, DPR 1 and 2. They write their PNGs under <build>/screenshots when this is ON (or
# when BRISVALE_SCREENSHOT_DIR is set in the environment); otherwise they render at DPR 1 only
# and write nothing.
option(BRISVALE_WRITE_SCREENSHOTS "Screenshot tests write their PNGs under <build>/screenshots" OFF)

# brisvale_add_screenshot_test(NAME name SOURCES a.cpp DEPENDS lib1)
function(brisvale_add_screenshot_test)
  cmake_parse_arguments(S "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  set(env)
  if(BRISVALE_WRITE_SCREENSHOTS)
    set(env ENVIRONMENT "BRISVALE_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
  endif()
  brisvale_add_test(NAME ${S_NAME} SOURCES ${S_SOURCES} DEPENDS brisvale_test_support ${S_DEPENDS}
    LABELS screenshots ${env})
endfunction()
