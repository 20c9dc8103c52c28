#!/bin/sh
# Runs a test program in a network namespace of its own where the machine
# allows one, so the fixed port it needs is free and no other run shares it;
# elsewhere it runs as it is (and fails with the reason when the port is taken).
if command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 && unshare -rn true 2>/dev/null; then
  exec unshare -rn sh -c 'ip link set lo up && exec "$@"' own-network "$@"
fi
exec "$@"
