# The client's run options (the plug-in and the lifecycle hook), shared by the program and the
# end-to-end test harness, and the client program `brisvale`, written into the build's
# apps/brisvale folder (scripts/run launches it from there).
add_library(brisvale_client ${BRISVALE_LIBRARY_TYPE}
  ${CMAKE_CURRENT_SOURCE_DIR}/client_run_options.h ${CMAKE_CURRENT_SOURCE_DIR}/client_run_options.cpp)
target_include_directories(brisvale_client PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
target_link_libraries(brisvale_client PUBLIC brisvale_app brisvale_controllers tarnwick_windows_vpn_plugin)

# A program made of the client. Where the build allows it, the functions its start-up runs up
# to the first frame (first_frame_symbols.txt, written by bench/startup/write_first_frame_symbols)
# come first in its code, together: the start-up then maps well under 1 MiB of the program's
# code instead of most of it (the kernel maps the code around every first touch).
function(brisvale_link_client target)
  target_link_libraries(${target} PRIVATE brisvale_client)
  if(BRISVALE_FIRST_FRAME_LAYOUT)
    set(order ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/first_frame_symbols.txt)
    target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${order}"
      "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()

add_executable(brisvale ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
brisvale_link_client(brisvale)
set_target_properties(brisvale PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/apps/brisvale
  WIN32_EXECUTABLE ON)
