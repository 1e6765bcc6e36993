# Every test carries the label of its folder: the folder of the code it covers, as a path from
# the repository root (apps/brisvale/tests/services/cache -> apps/brisvale/src/services/cache,
# platform/async/tests -> platform/async, tarnwick_windows_vpn/windows/fuzz stays as it is).
# `ctest -L` takes a regular expression, so `ctest -L src/models$` runs one folder,
# `ctest -L src/services` the services and their subfolders, `ctest -L ^platform/` the platform
# layers. Labels such as plugin, wine and fuzz come on top.

# brisvale_folder_label(out): the folder label of the tests registered from the current folder.
function(brisvale_folder_label out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "^(apps/[^/]+)/tests(/|$)" "\\1/src\\2" folder "${folder}")
  string(REGEX REPLACE "/tests$" "" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# brisvale_add_test(NAME name SOURCES a.cpp b.cpp DEPENDS lib1 lib2 [LABELS l...] [TIMEOUT s]
#                   [ENVIRONMENT VAR=value] [NO_MAIN])
# One test executable per unit; links GoogleTest and the shared Qt-aware main, and registers each
# test case with CTest. Widgets run on the offscreen platform. The slow kinds carry labels of
# their own: end-to-end (the real client against the devstack), process (starts programs),
# plugin (the plug-in or the pipe), soak, screenshots.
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
  # The folder label goes on the folder (CTest adds a folder's labels to each of its tests). A
  # list value does not survive the discovery script's PROPERTIES, so the extra labels are set
  # by a script of our own that CTest reads after the discovered list (which names the cases in
  # <name>_TESTS); a test takes one ENVIRONMENT entry at most. The main sets QT_QPA_PLATFORM
  # itself.
  brisvale_folder_label(folder)
  set_property(DIRECTORY PROPERTY LABELS ${folder})
  set(props TIMEOUT ${T_TIMEOUT})
  list(LENGTH T_ENVIRONMENT count)
  if(count GREATER 1)
    message(FATAL_ERROR "${T_NAME}: one ENVIRONMENT entry at most (given: ${T_ENVIRONMENT})")
  elseif(count EQUAL 1)
    list(APPEND props ENVIRONMENT ${T_ENVIRONMENT})
  endif()
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  if(T_LABELS)
    set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake")
    file(GENERATE OUTPUT "${labels_script}" CONTENT
"foreach(test IN LISTS ${T_NAME}_TESTS)
  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
  endif()
endfunction()

# brisvale_add_command_test(NAME name COMMAND command args... [LABELS l...] [PROPERTIES p v...])
# A test that is one command rather than a GoogleTest executable (a script, a check run by
# cmake -P), with its folder label; PROPERTIES go to set_tests_properties.
function(brisvale_add_command_test)
  cmake_parse_arguments(T "" "NAME" "COMMAND;LABELS;PROPERTIES" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
  brisvale_label_test(${T_NAME} ${T_LABELS})
  if(T_PROPERTIES)
    set_tests_properties(${T_NAME} PROPERTIES ${T_PROPERTIES})
  endif()
endfunction()

# brisvale_label_test(name [labels...]): gives a test added in the current folder with add_test
# its folder label and the extra labels. The registration helpers call it.
function(brisvale_label_test name)
  brisvale_folder_label(folder)
  set_property(TEST ${name} APPEND PROPERTY LABELS ${folder} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY BRISVALE_LABELLED_TESTS ${name})
endfunction()

# Stops the configure when a folder adds a test with add_test alone, which would run without its
# folder label; called once, at the end of the top-level list.
function(brisvale_check_test_labels)
  get_property(labelled GLOBAL PROPERTY BRISVALE_LABELLED_TESTS)
  set(pending ${PROJECT_SOURCE_DIR})
  set(unlabelled "")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
    foreach(test IN LISTS tests)
      if(NOT test IN_LIST labelled)
        file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir})
        list(APPEND unlabelled "${test} (${where})")
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
  endwhile()
  if(unlabelled)
    list(JOIN unlabelled ", " unlabelled)
    message(FATAL_ERROR "Tests without their folder label: ${unlabelled}. Register them with "
                        "brisvale_add_command_test (cmake/BrisvaleTesting.cmake) instead of add_test.")
  endif()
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
