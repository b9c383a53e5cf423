#!/usr/bin/env bash
# A program started under the virtual clock continues its parent's clock
# instead of starting again from VCLOCK_START: the parent waits a second,
# and the clock its child reads is at least a second on. (Only a lower
# bound is checked; a loaded machine makes the wait longer, never shorter.)
set -euo pipefail
lib=${1:?usage: continue-test.sh LIBVCLOCK}
start_epoch=$(TZ=UTC date -d '2000-01-01 00:00:00' +%s)
child=$(env TZ=UTC LD_PRELOAD="$lib" VCLOCK_START='2000-01-01 00:00:00' \
        unshare --user --map-root-user sh -c 'sleep 1; date +%s')
elapsed=$((child - start_epoch))
echo "the child read the virtual clock ${elapsed}s after its parent's start"
[ "$elapsed" -ge 1 ] && [ "$elapsed" -lt 86400 ]
