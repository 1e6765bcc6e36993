#!/bin/sh
# The build folder's wine prefix, shared by the wine tests.
#
#   wine_prefix.sh prepare PREFIX FIRST_START_LIMIT STOP_LIMIT
#     The one first start (the CTest fixture): sets the prefix up and makes wine use its null
#     display driver (real windows and window messages, no X server). Writes PREFIX.state,
#     "ready" or "unusable: <why>". Exit 0 when ready, 77 (skipped) when wine cannot start here.
#     A prefix whose first start did not finish (failed, or killed) is removed, so the next run
#     starts afresh instead of reusing a broken one. PREFIX must end in /wineprefix.
#
#   wine_prefix.sh run PREFIX FIRST_START_LIMIT STOP_LIMIT RUN_LIMIT EXE [ARGS...]
#     Runs EXE under wine in the prefix, for at most RUN_LIMIT seconds, and exits with its exit
#     code. Exit 77 with the reason when the prefix is unusable; prepares it first when the
#     fixture did not run (ctest -FS).
#
# Every wait is bounded (limits in seconds): the first start by FIRST_START_LIMIT as a whole, each
# stop of the prefix's wineserver by STOP_LIMIT, the run by RUN_LIMIT. At most: prepare
# FIRST_START_LIMIT + 2 STOP_LIMIT; run that plus RUN_LIMIT + STOP_LIMIT. The caller's own limit
# is above these sums.
set -u

mode=$1
prefix=$2
first_start_limit=$3
stop_limit=$4
state="$prefix.state"
done_mark="$prefix/.first-start-done"

case "$prefix" in
  /*/wineprefix) ;;
  *)
    echo "wine_prefix.sh: the prefix must be an absolute path ending in /wineprefix: $prefix" >&2
    exit 2
    ;;
esac

wine=""
for candidate in /usr/lib/wine/wine64 /usr/bin/wine64 /usr/bin/wine; do
  if [ -x "$candidate" ]; then wine=$candidate; break; fi
done
wineserver=""
for candidate in "${wine%/*}/wineserver" /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver /usr/bin/wineserver; do
  if [ -n "$wine" ] && [ -x "$candidate" ]; then wineserver=$candidate; break; fi
done

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Ends every wine process of the prefix and waits for its server to go.
stop_prefix() {
  if [ -n "$wineserver" ]; then
    timeout "$stop_limit" sh -c '"$1" -k; "$1" -w' stop "$wineserver" >/dev/null 2>&1
  fi
  return 0
}

unusable() {
  echo "unusable: $1" >"$state"
  echo "wine tests skipped: $1"
  stop_prefix
  [ -f "$done_mark" ] || rm -rf "$prefix"
  exit 77
}

prepare() {
  rm -f "$state"
  [ -n "$wine" ] && [ -n "$wineserver" ] || unusable "no wine64 found (scripts/setup installs it)"
  if [ -d "$prefix" ] && [ ! -f "$done_mark" ]; then
    stop_prefix
    rm -rf "$prefix"
  fi
  mkdir -p "$prefix" || unusable "cannot create the prefix $prefix"
  deadline=$(($(date +%s) + first_start_limit))
  left() {
    rest=$((deadline - $(date +%s)))
    [ "$rest" -gt 0 ] && echo "$rest" || echo 1
  }
  timeout "$(left)" "$wine" cmd /c exit 0 >/dev/null 2>&1 ||
    unusable "wine did not start within $first_start_limit s (prefix $prefix)"
  if [ ! -f "$done_mark" ]; then
    timeout "$(left)" "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ||
      unusable "wine could not choose its null display driver within $first_start_limit s"
    # The first start finishes in the background; its server writes the registry when it ends.
    timeout "$(left)" "$wineserver" -w >/dev/null 2>&1 ||
      unusable "wine's first start did not finish within $first_start_limit s"
    : >"$done_mark"
  fi
  stop_prefix
  echo ready >"$state"
  echo "wine prefix ready: $prefix"
}

case "$mode" in
  prepare)
    prepare
    exit 0
    ;;
  run)
    run_limit=$5
    exe=$6
    shift 6
    if [ -z "$wine" ]; then
      echo "wine test skipped: no wine64 found (scripts/setup installs it)"
      exit 77
    fi
    current=$(cat "$state" 2>/dev/null)
    case "$current" in
      ready) ;;
      unusable*)
        echo "wine test skipped: the prefix is $current"
        exit 77
        ;;
      *) (prepare) || exit $? ;;
    esac
    if [ ! -f "$exe" ]; then
      echo "wine test failed: $exe was not built"
      exit 1
    fi
    timeout "$run_limit" "$wine" "$exe" "$@"
    status=$?
    stop_prefix
    if [ "$status" -eq 124 ]; then
      echo "wine test failed: $exe ran longer than $run_limit s"
    fi
    exit "$status"
    ;;
  *)
    echo "usage: wine_prefix.sh prepare|run PREFIX FIRST_START_LIMIT STOP_LIMIT [RUN_LIMIT EXE ARGS...]" >&2
    exit 2
    ;;
esac
