#!/usr/bin/env bash
# The README's two commands on a fresh Debian: makes a minimal root of the
# release with debootstrap, copies this tree into it (the files git tracks
# and the untracked ones it does not ignore; no build folders) and runs,
# inside bubblewrap as root:
#   1. bash scripts/main.sh, with no terminal on standard input (it types
#      this year itself): it must succeed, write the year file, and install
#      the set "programs" of scripts/setup.sh alone (no package of the set
#      "tests");
#   2. bash scripts/test.sh: it must pass, with no test left out.
# Prints how long each took and how many packages main.sh installed; exits
# non-zero, naming the step, on any failure.
#
#   scripts/fresh-debian.sh bookworm|trixie
#
# Needs root (debootstrap, apt inside the root) and the network to a Debian
# mirror: the machine's own (from its apt sources), else deb.debian.org;
# DEBIAN_MIRROR=URL chooses another. The root is made under FRESH_TMP
# (default /var/tmp) and removed at the end, unless FRESH_KEEP=1. The logs
# of both commands are kept in build-fresh/.
#
# The root's processes have the machine's root rights less CAP_SYS_TIME, so
# that nothing inside can set the machine's clock; user namespaces work in
# bubblewrap (not in a plain chroot), as the tests' `unshare` needs.
set -euo pipefail
export LC_ALL=C  # one order of the package lists for sort and comm
cd "$(dirname "$0")/.."
top=$PWD
release=${1:-}
case $release in
  bookworm | trixie) ;;
  *) echo "usage: scripts/fresh-debian.sh bookworm|trixie" >&2; exit 2 ;;
esac
fail() { echo "fresh-debian $release: FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap and apt in the root need it)"

# debootstrap and bubblewrap on this machine, when missing.
tools=()
command -v debootstrap >/dev/null || tools+=(debootstrap)
command -v bwrap >/dev/null || tools+=(bubblewrap)
if [ ${#tools[@]} -gt 0 ]; then
  echo "fresh-debian $release: installing ${tools[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${tools[@]}" </dev/null ||
    fail "could not install ${tools[*]}"
fi

# The mirror of the machine's main Debian archive: the first source of
# packages whose suite is a release itself (no -updates, -security, ...),
# in the one-line or the deb822 form.
machine_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && $3 !~ /-/ { print $2 }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush() { if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )[a-z]+( |$)/ && uri != "") { print uri; found = 1; exit } types = suites = uri = "" }
         /^[ \t]*$/ { flush(); next }
         tolower($1) == "types:" { $1 = ""; types = $0 " " }
         tolower($1) == "suites:" { $1 = ""; suites = $0 " " }
         tolower($1) == "uris:" { uri = $2 }
         tolower($1) == "enabled:" && tolower($2) == "no" { types = "" }
         END { if (!found) flush() }' "$f"
  done
}
mirror=${DEBIAN_MIRROR:-$(machine_mirror | grep -m1 -E '/debian/?$' || true)}
mirror=${mirror:-http://deb.debian.org/debian}

logs=$top/build-fresh
mkdir -p "$logs"
root=$(mktemp -d "${FRESH_TMP:-/var/tmp}/fresh-$release.XXXXXX")
chmod 755 "$root"  # it is /: every user of the root goes through it
cleanup() {
  # debootstrap mounts /proc and /sys in the root while it works: never
  # remove through a mount that a failed run left there
  local m
  for m in $(awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/mounts | sort -r); do
    umount -l "$m" || true
  done
  if [ "${FRESH_KEEP:-0}" = 1 ]; then
    echo "fresh-debian $release: the root is kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

echo "fresh-debian $release: debootstrap from $mirror into $root"
start=$(date +%s)
debootstrap --variant=minbase "$release" "$root" "$mirror" >"$logs/$release-debootstrap.log" 2>&1 ||
  { tail -n 20 "$logs/$release-debootstrap.log"; fail "debootstrap (log: $logs/$release-debootstrap.log)"; }
echo "fresh-debian $release: root made in $(($(date +%s) - start)) s"
# apt in the root reaches the mirror by the machine's name servers
rm -f "$root/etc/resolv.conf"
cat /etc/resolv.conf >"$root/etc/resolv.conf"
# and npm the registry through the certificate authorities the machine
# trusts (a network that inspects TLS has its own), given to Node.js as
# extra ones: the root's own store stays as a fresh install has it
host_ca=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt}
node_ca=
if [ -r "$host_ca" ]; then
  cp "$host_ca" "$root/etc/machine-ca-certificates.crt"
  node_ca=/etc/machine-ca-certificates.crt
fi

# The tree: what git tracks (less what is deleted) and what it does not
# ignore; without git, all but the build folders.
src=/src/quorvel
mkdir -p "$root$src"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$top" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi; done |
    tar -cf - --null --no-recursion -T - | tar -xf - -C "$root$src"
else
  tar -cf - --exclude=./.git --exclude='./build' --exclude='./build-*' . | tar -xf - -C "$root$src"
fi

# in_root COMMAND: runs the shell command in the tree inside the root, as
# root on a fresh machine: a clean environment, no terminal, /tmp writable by
# all (apt's _apt user verifies the lists there).
in_root() {
  bwrap --bind "$root" / --proc /proc --dev /dev --perms 1777 --tmpfs /tmp \
        --cap-drop CAP_SYS_TIME --unshare-pid --unshare-ipc --unshare-uts --hostname "fresh-$release" \
        --die-with-parent --new-session --chdir "$src" \
        /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        ${CI:+CI=$CI} ${node_ca:+NODE_EXTRA_CA_CERTS=$node_ca} /bin/bash -c "$1" </dev/null
}
# installed: the names of the packages installed in the root, sorted
installed() { in_root "dpkg-query -W -f='\${db:Status-Abbrev} \${Package}\n'" | awk '$1 == "ii" { print $2 }' | sort -u; }
# seconds since START (date +%s%N), to a tenth
since() { local ms=$((($(date +%s%N) - $1) / 1000000)); echo "$((ms / 1000)).$((ms % 1000 / 100))"; }

# 1. The main job. Its lines are stamped with the seconds since it started,
# to show how long until the question.
installed >"$logs/$release-packages-before.txt"
echo "fresh-debian $release: bash scripts/main.sh"
start=$(date +%s%N)
status=0
in_root "bash scripts/main.sh" 2>&1 |
  while IFS= read -r line; do printf '%6s s  %s\n' "$(since "$start")" "$line"; done |
  tee "$logs/$release-main.log" || status=$?
main_time=$(since "$start")
[ "$status" -eq 0 ] || fail "bash scripts/main.sh exited $status (log: $logs/$release-main.log)"
year=$(date +%Y)
[ "$(head -c 4 "$root$src/build/sandbox/c/QUORVEL/zovez.txt" 2>/dev/null)" = "$year" ] ||
  fail "bash scripts/main.sh wrote no year file with $year"
installed >"$logs/$release-packages-main.txt"
new_packages=$(comm -13 "$logs/$release-packages-before.txt" "$logs/$release-packages-main.txt" | wc -l)
mapfile -t test_only < <(bash scripts/setup.sh --list tests)
extra=$(printf '%s\n' "${test_only[@]}" | sort | comm -12 - "$logs/$release-packages-main.txt" | tr '\n' ' ')
[ -z "$extra" ] || fail "bash scripts/main.sh installed packages of the tests: $extra"
question=$(awk '/Virtual clock:/ { print $1; exit }' "$logs/$release-main.log")
echo "fresh-debian $release: main.sh passed: $new_packages packages installed, zovez started" \
     "after ${question:-?} s, $main_time s in all"

# 2. The test command, after the main job as the README has it.
echo "fresh-debian $release: bash scripts/test.sh"
start=$(date +%s)
status=0
in_root "bash scripts/test.sh" 2>&1 | tee "$logs/$release-test.log" || status=$?
test_time=$(($(date +%s) - start))
[ "$status" -eq 0 ] || fail "bash scripts/test.sh exited $status after $test_time s (log: $logs/$release-test.log)"
# ctest lists every test that was skipped or not run
if grep -q 'The following tests did not run' "$logs/$release-test.log"; then
  fail "bash scripts/test.sh left tests out: $(grep -A20 'The following tests did not run' "$logs/$release-test.log" | tr -s ' \n' ' ')"
fi
# every kind of test is there (the fuzz targets are left out silently when
# the compiler has no libFuzzer)
for label in unit terminal dos package fuzz; do
  in_root "ctest --test-dir build -N -L '^$label\$' | grep -q '^  Test'" ||
    fail "bash scripts/test.sh ran no test labelled $label"
done
echo "fresh-debian $release: test.sh passed in $test_time s"
echo "fresh-debian $release: passed (main.sh $main_time s with $new_packages packages, test.sh $test_time s)"
