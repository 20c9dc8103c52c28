#!/bin/sh
# Runs a test program in a private network namespace whose loopback device also
# holds the address 10.1.2.3, named to the program in ZEPHALON_TEST_PEER.
# Exits 77 (skipped) where the machine does not allow such a namespace.
command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 || exit 77
unshare -rn true 2>/dev/null || exit 77
export ZEPHALON_TEST_PEER=10.1.2.3
exec unshare -rn sh -c 'ip link set lo up && ip addr add 10.1.2.3/32 dev lo && exec "$@"' netns "$@"
