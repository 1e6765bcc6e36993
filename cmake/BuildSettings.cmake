# Build-time settings of the client. The application reads them through one generated header
# (apps/brisvale/src/config); nothing is read from files or the command line at run time.
# The production origin; a configured base URL that is not https with a host falls back to it.
set(BRISVALE_API_BASE_URL_DEFAULT "https://api.tarnwick.example")
set(BRISVALE_API_BASE_URL "${BRISVALE_API_BASE_URL_DEFAULT}" CACHE STRING "Backend API base URL (https only)")
set(BRISVALE_RELEASE_VERSION "windows-poc-full-20260626" CACHE STRING "Release version")
set(BRISVALE_BUILD_NUMBER "2026062601" CACHE STRING "Release build")
set(BRISVALE_PLATFORM "windows" CACHE STRING "Client platform")
set(BRISVALE_CHANNEL "windows_full_tunnel_internal" CACHE STRING "Distribution channel")
set(BRISVALE_CLIENT_NETWORK_REGION "" CACHE STRING "Client network region")
set(BRISVALE_LEGAL_SITE_BASE "https://legal.tarnwick.example" CACHE STRING "Legal site base URL (https)")
set(BRISVALE_SUPPORT_MAIL "support@tarnwick.example" CACHE STRING "Support mail address")
set(BRISVALE_DIAG_HASH_SALT "" CACHE STRING "Salt of the connect-attempt recorder's identifier hashes (empty: the built-in default)")
# Only the dev build trusts the devstack's CA; release builds leave this empty.
set(BRISVALE_EXTRA_CA_FILE "" CACHE FILEPATH "Extra CA certificate the client trusts (dev builds only)")
# On Linux, commands (sc, whoami, route, powershell) run from this folder of stand-ins.
set(BRISVALE_STANDIN_BIN_DIR "${CMAKE_BINARY_DIR}/tools/devstack/bin" CACHE PATH "Folder of the command stand-ins on non-Windows builds")
# The tunnel's DNS resolver when a profile names none, and the profile request's send and
# receive time-out in whole seconds (below 30 or unreadable: 75).
set(BRISVALE_DEFAULT_DNS "1.1.1.1" CACHE STRING "DNS resolver used when a tunnel profile names none")
set(BRISVALE_PROFILE_RECEIVE_TIMEOUT "75" CACHE STRING "Profile request time-out in seconds")
# Targets of the connectivity probe. A build whose backend is on this machine (the dev build)
# defaults to the devstack's probe stand-ins on 127.0.0.1:18480 (tools/devstack/probe), so its
# probe traffic never leaves the machine; every other build defaults to the public services. An
# empty DNS host means the domestic site's host.
if(BRISVALE_API_BASE_URL MATCHES "^https?://(127\\.[0-9.]+|localhost|\\[::1\\])(:[0-9]+)?(/|$)")
  set(_probe_site "http://127.0.0.1:18480/")
  set(_probe_dns_host "localhost")
  set(_probe_echo "http://127.0.0.1:18480/echo")
  set(_probe_204 "http://127.0.0.1:18480/generate_204")
  set(_probe_geo2 "http://127.0.0.1:18480/geo2")
else()
  set(_probe_site "https://www.baidu.com/")
  set(_probe_dns_host "")
  set(_probe_echo "https://api.ip.sb")
  set(_probe_204 "https://connectivitycheck.gstatic.com/generate_204")
  set(_probe_geo2 "https://ipwho.is")
endif()
set(BRISVALE_PROBE_DOMESTIC_SITE_URL "${_probe_site}" CACHE STRING "Probe: mainland-China website home page")
set(BRISVALE_PROBE_DNS_HOST "${_probe_dns_host}" CACHE STRING "Probe: host name the DNS check looks up (empty: the website's host)")
set(BRISVALE_PROBE_IP_ECHO_URL "${_probe_echo}" CACHE STRING "Probe: IP-echo service (/ip, /geoip/<address>)")
set(BRISVALE_PROBE_HTTP204_URL "${_probe_204}" CACHE STRING "Probe: HTTP 204 check")
set(BRISVALE_PROBE_SECOND_GEO_URL "${_probe_geo2}" CACHE STRING "Probe: second geo-IP service (/<address>)")
