# Included by ../CMakeLists.txt in the native (Linux) build: where mingw-w64 is installed, the
# cross build of this folder (ExternalProject) makes tarnwick_windows_vpn_plugin.dll and the
# Windows tests, and these tests check the DLL and run them under wine.
#
# Wine tests share one prefix per build folder and its one first start: the fixture test
# TarnwickWindowsVpnWinePrefix prepares it (or marks it unusable, then every wine test reports
# itself skipped, exit 77); a lock keeps wine runs of one build apart, as they share the
# prefix's wineserver, the pipe's name and the session's named objects. Each test's own limit is
# above the sum of the waits inside it.

find_program(BRISVALE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(BRISVALE_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(NOT BRISVALE_MINGW_CXX OR NOT BRISVALE_MINGW_OBJDUMP)
  message(STATUS "mingw-w64 (x86_64-w64-mingw32-g++-posix, -objdump) not found: no Windows DLL, no wine tests")
  return()
endif()

# The inner build runs its own ninja, which the outer build's -j does not reach; it runs beside
# the outer jobs, so it takes few.
set(BRISVALE_WINE_BUILD_JOBS 2 CACHE STRING "Parallel jobs of the mingw-w64 build")

include(ExternalProject)
set(_wine_src ${CMAKE_CURRENT_LIST_DIR})
set(_wine_dir ${CMAKE_CURRENT_BINARY_DIR}/wine)
set(_wine_bin ${_wine_dir}/bin)
set(_wine_prefix ${_wine_dir}/wineprefix)
ExternalProject_Add(tarnwick_windows_vpn_wine_build
  SOURCE_DIR ${_wine_src}
  BINARY_DIR ${_wine_dir}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${_wine_src}/mingw-toolchain.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DBRISVALE_ROOT=${PROJECT_SOURCE_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${BRISVALE_WINE_BUILD_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD OFF
)

# The DLL's export table: one export, the registration function; its imports: the embedding and
# Windows' own DLLs only (no C++ runtime DLL, nothing that reads the environment).
add_test(NAME TarnwickWindowsVpnPluginDllExports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${BRISVALE_MINGW_OBJDUMP} -DDLL=${_wine_bin}/tarnwick_windows_vpn_plugin.dll
          -P ${_wine_src}/check_dll.cmake)
set_tests_properties(TarnwickWindowsVpnPluginDllExports PROPERTIES TIMEOUT 60)
brisvale_label_test(TarnwickWindowsVpnPluginDllExports plugin wine)

# Inner limits in seconds (wine_prefix.sh bounds each); each test's TIMEOUT is above the sum of
# what it may wait, so a slow first start ends as a skip, not as a CTest time-out.
set(_first_start_limit 150)  # the prefix's first start (tens of seconds on a loaded machine)
set(_stop_limit 20)          # stopping the prefix's wineserver
set(_run_limit 150)          # one test executable under wine
set(_margin 30)

add_test(NAME TarnwickWindowsVpnWinePrefix
  COMMAND sh ${_wine_src}/wine_prefix.sh prepare ${_wine_prefix} ${_first_start_limit} ${_stop_limit})
math(EXPR _prepare_most "${_first_start_limit} + 2 * ${_stop_limit}")
math(EXPR _prefix_timeout "${_prepare_most} + ${_margin}")
set_tests_properties(TarnwickWindowsVpnWinePrefix PROPERTIES
  FIXTURES_SETUP tarnwick_wine_prefix RESOURCE_LOCK tarnwick_wine_prefix
  SKIP_RETURN_CODE 77 TIMEOUT ${_prefix_timeout})
brisvale_label_test(TarnwickWindowsVpnWinePrefix plugin wine)

# A run prepares the prefix itself when its fixture was left out (ctest -FS), hence both.
math(EXPR _run_timeout "${_prepare_most} + ${_run_limit} + ${_stop_limit} + ${_margin}")
foreach(pair "TarnwickWindowsVpnWinePipeClient:pipe_client_test.exe" "TarnwickWindowsVpnWinePlugin:plugin_host_test.exe")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 _name)
  list(GET pair 1 _exe)
  add_test(NAME ${_name}
    COMMAND sh ${_wine_src}/wine_prefix.sh run ${_wine_prefix} ${_first_start_limit} ${_stop_limit} ${_run_limit}
            ${_wine_bin}/${_exe} --gtest_color=no)
  set_tests_properties(${_name} PROPERTIES
    FIXTURES_REQUIRED tarnwick_wine_prefix RESOURCE_LOCK tarnwick_wine_prefix
    SKIP_RETURN_CODE 77 TIMEOUT ${_run_timeout})
  brisvale_label_test(${_name} plugin wine)
endforeach()
