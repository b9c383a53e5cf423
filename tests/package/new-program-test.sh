#!/usr/bin/env bash
# A new program added as the README says (a folder with its body and a short
# entry.cpp, one line in programs.cmake) in a scratch copy of the tree,
# nothing else edited: both builds make it, `cmake --install` puts
# bin/hello, whose --version and --help come from the entry point's
# defaults, the DOS release has HELLO.EXE in its zip and on its disks, the
# freestanding check links it for real mode and the lint checks its folder.
#
# Usage: new-program-test.sh BUILD_DIR VERSION
#   (BUILD_DIR: a built tree's build folder, for its virtual clock)
# Exit code 77 (skipped) when there are no user namespaces.
set -euo pipefail
build=${1:?usage: new-program-test.sh BUILD_DIR VERSION}
version=${2:?usage: new-program-test.sh BUILD_DIR VERSION}
build=$(cd "$build" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
unshare --user --map-root-user true 2>/dev/null || { echo "no user namespaces: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The tree as git sees it, with the files not yet added; without git (a
# copy of the tree), all of it but the build folders and the npm packages.
src=$work/src
mkdir -p "$src"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$top" && git ls-files --cached --others --exclude-standard -z |
    while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done |
    tar -cf - --null -T -) | tar -xf - -C "$src"
else
  (cd "$top" && tar -cf - --exclude=./.git --exclude='./build' --exclude='./build-*' \
    --exclude=./web/node_modules .) | tar -xf - -C "$src"
fi

mkdir "$src/hello"
cat >"$src/hello/hello.h" <<'EOF'
#pragma once
#include "runtime/runtime.h"

namespace hello {
extern const rt::Program program;
}
EOF
cat >"$src/hello/hello.cpp" <<'EOF'
#include "hello/hello.h"

namespace hello {
namespace {
[[noreturn]] void body() {
    rt::print_line(rt::T("Bonjour"));
    rt::end_program();
}
}  // namespace
const rt::Program program = {"HELLO   ", body, false};
}  // namespace hello
EOF
cat >"$src/hello/entry.cpp" <<'EOF'
#include "hello/hello.h"
extern const rt::Program* const rt_entry_program = &hello::program;
EOF
echo 'portable_program(hello)' >>"$src/programs.cmake"

b=$src/build
cmake -S "$src" -B "$b" -G 'Unix Makefiles' -DCMAKE_BUILD_TYPE=Release -DFUZZ_TARGETS=OFF \
  >"$work/configure.log" 2>&1 || { tail -n 30 "$work/configure.log"; fail "configure"; }
# the programs the install needs, their man pages, and the DOS release
cmake --build "$b" -j2 --target hello quorvel zovez release_files dist >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "build"; }
[ -x "$b/bin/hello" ] || fail "no build/bin/hello"
[ -f "$b/dos/HELLO.EXE" ] || fail "no build/dos/HELLO.EXE"

cmake --install "$b" --prefix "$work/root" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
for f in bin/hello bin/quorvel bin/zovez; do [ -x "$work/root/$f" ] || fail "installed: no $f"; done
[ -f "$work/root/share/man/man1/quorvel.1.gz" ] || fail "installed: no quorvel man page"
[ ! -e "$work/root/share/man/man1/hello.1.gz" ] || fail "installed: a man page that hello does not have"

# The name and the usage text that the entry point gives a program whose
# entry.cpp has neither.
run() {
  env -i PATH=/usr/bin:/bin LC_ALL=C TZ=UTC VCLOCK_START=1992-06-15T10:00:00 \
    LD_PRELOAD="$build/tests/libvclock.so" unshare --user --map-root-user "$@" </dev/null
}
[ "$(run "$work/root/bin/hello" --version)" = "hello $version" ] || fail "hello --version: $(run "$work/root/bin/hello" --version)"
want='Usage : hello [--help | --version]

  --help     affiche cette aide et se termine
  --version  affiche la version et se termine'
[ "$(run "$work/root/bin/hello" --help)" = "$want" ] || fail "hello --help: $(run "$work/root/bin/hello" --help)"

# On the release: in the zip (the programs by name, then the texts) and on
# both disks.
listed=$(unzip -Z1 "$b/dist/QUORVEL.ZIP" | tr '\n' ' ')
[ "$listed" = "HELLO.EXE INSTALL.EXE QUORVEL.EXE ZOVEZ.EXE LISEZMOI.TXT QUORVEL.LSM LICENCE.TXT " ] ||
  fail "zip holds: $listed"
for image in QUORV144.IMG QUORV360.IMG; do
  MTOOLS_SKIP_CHECK=1 mdir -b -i "$b/dist/$image" :: | grep -q '^::/HELLO\.EXE$' || fail "$image: no HELLO.EXE"
done

# The freestanding check, as the copy's tests run it.
ctest --test-dir "$b" -R '^freestanding_check$' --output-on-failure >"$work/check.log" 2>&1 ||
  { cat "$work/check.log"; fail "freestanding check"; }

# The lint's folders (only the list: the whole lint takes minutes).
bash "$src/scripts/lint.sh" --folders "$b" | grep -qx hello || fail "the lint does not check hello/"
echo "new program: built for Linux and DOS, installed, on the release, checked freestanding and linted"
