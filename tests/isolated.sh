#!/bin/sh
# Runs one test program in a fresh temporary home with a pinned locale and language,
# so no test reads or writes the user's settings or data.
set -e
T=$(mktemp -d "${TMPDIR:-/tmp}/zephalon-test.XXXXXX")
trap 'rm -rf "$T"' EXIT INT TERM
mkdir -p "$T/home" "$T/config" "$T/data" "$T/runtime" "$T/cache"
chmod 700 "$T/runtime"
export HOME="$T/home" XDG_CONFIG_HOME="$T/config" XDG_DATA_HOME="$T/data" \
       XDG_RUNTIME_DIR="$T/runtime" XDG_CACHE_HOME="$T/cache"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=de
export QT_QPA_PLATFORM=offscreen
export ZEPHALON_TEST_HOME="$T"
"$@" </dev/null
