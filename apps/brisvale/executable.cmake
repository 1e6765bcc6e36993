# The client program `brisvale`, written into the build's apps/brisvale folder (scripts/run
# launches it from there).
add_executable(brisvale ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_include_directories(brisvale PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(brisvale PRIVATE brisvale_pages brisvale_controllers tarnwick_windows_vpn_plugin)
set_target_properties(brisvale PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/apps/brisvale
  WIN32_EXECUTABLE ON)
