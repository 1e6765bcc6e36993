#!/bin/sh
# Runs the mingw-w64 build of the pipe-client test under wine.
#   run_wine_test.sh TEST_EXE PREFIX_DIR
# Exit 77 (skipped) when wine is missing or cannot start; otherwise the test's own result.
exe=$1
prefix=$2
wine=""
for candidate in /usr/lib/wine/wine64 /usr/bin/wine64 /usr/bin/wine; do
  if [ -x "$candidate" ]; then wine=$candidate; break; fi
done
if [ -z "$wine" ]; then
  echo "wine test skipped: no wine found (scripts/setup installs wine64)"
  exit 77
fi
if [ ! -f "$exe" ]; then
  echo "wine test failed: $exe was not built"
  exit 1
fi
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# The first start of a prefix sets it up; later runs reuse it.
if ! timeout 90 "$wine" cmd /c exit 0 >/dev/null 2>&1; then
  echo "wine test skipped: wine could not start with the prefix $prefix"
  exit 77
fi
timeout 60 "$wine" "$exe" --gtest_color=no
status=$?
"${wine%/*}/wineserver" -k >/dev/null 2>&1 || true
exit $status
