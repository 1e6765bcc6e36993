# The client's run options (the plug-in and the lifecycle hook), shared by the program and the
# end-to-end test harness, and the client program `brisvale`, written into the build's
# apps/brisvale folder (scripts/run launches it from there).
add_library(brisvale_client ${BRISVALE_LIBRARY_TYPE}
  ${CMAKE_CURRENT_SOURCE_DIR}/client_run_options.h ${CMAKE_CURRENT_SOURCE_DIR}/client_run_options.cpp)
target_include_directories(brisvale_client PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
target_link_libraries(brisvale_client PUBLIC brisvale_pages brisvale_controllers tarnwick_windows_vpn_plugin)

add_executable(brisvale ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(brisvale PRIVATE brisvale_client)
set_target_properties(brisvale PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/apps/brisvale
  WIN32_EXECUTABLE ON)
