#!/usr/bin/env bash
# The reprotest lane: a packager's reproducibility run with the tests on.
# Debian's reprotest builds a copy of the sources twice on this machine (its
# "null" server), the second time under its default variations, and
# compares the .deb and the .tar.gz byte for byte. Each build is
# tests/lanes/reprotest_build.bash: a plain Release build, every unit and
# end-to-end test, the packages. The Windows, browser and other lanes stay
# outside: reprotest checks what a Debian packager builds.
#
# Variations: reprotest's defaults, less user_group, which needs a list of
# other users that may run the build through sudo; without one reprotest
# ignores it itself, and it is turned off here so that this is said. The
# others all run: environment, build_path, kernel, aslr, num_cpus, time
# (libfaketime preloaded into every program), fileordering (disorderfs),
# domain_host (unshare -r: a user namespace that maps only root), home,
# locales, exec_path, timezone, umask.
#
# Inside the builds CI=true holds, and only the kinds of skip named in
# TESTS_MAY_SKIP below are allowed: each is a means that these variations
# take away from the tests. Every other skip fails the lane.
set -u
lane_name=reprotest
source "$(dirname "$0")/lane.bash"

need_command reprotest "Debian package reprotest"
need_command faketime "Debian package faketime"
need_command disorderfs "Debian package disorderfs"
need_command fusermount "Debian package fuse3"
need_command unshare "Debian package util-linux"
need_command setarch "Debian package util-linux"
need_command cmake "Debian package cmake"
need_command c++ "Debian package g++"
need_command git "Debian package git"
need_command dpkg-shlibdeps "Debian package dpkg-dev"
need_command file "Debian package file"
need_command python3 "Debian package python3"
check_missing

# The kinds of skip the variations cause (tests/e2e/harness.py, the
# GoogleTest skips that name a kind):
# - other-user: domain_host's namespace maps no uid 65534 (setpriv fails
#   with EINVAL), and disorderfs, mounted without allow_other, keeps other
#   users out of the build tree;
# - chown: for the same reason no file can be given to uid 65534;
# - chattr: append-only and immutable need a capability the namespace lacks;
# - mount: the namespace may not mount the exFAT image's loop device;
# - closed-stream: libfaketime opens its shared memory in every program at
#   its start, on the lowest free descriptor, so a standard stream closed
#   before the start is open again inside it;
# - kill-under-faketime: a SIGKILL while a start holds libfaketime's shared
#   semaphore hangs every later start.
allowed="other-user chown chattr mount closed-stream kill-under-faketime"

work=$(mktemp -d /tmp/reprotest-lane.XXXXXX)
trap 'rm -rf "$work"' EXIT
# What the packager has: the committed and new files, not this checkout's
# build folders. The time stamp is the last commit's, as the package lane's.
mkdir -p "$work/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
  tar --null -T - -cf -) | tar -xf - -C "$work/src" || { echo "cannot copy the sources"; exit 1; }
epoch=$(git -C "$root" log -1 --format=%ct)

build_command="CI=true TESTS_MAY_SKIP='$allowed' SOURCE_DATE_EPOCH=$epoch bash tests/lanes/reprotest_build.bash"
echo "\$ reprotest --vary=-user_group -c \"$build_command\" . 'build-rp/*.deb build-rp/*.tar.gz'"
# diffoscope (a recommends of reprotest) shows what differs; without it diff
# tells only that something does.
diff_tool=()
command -v diffoscope >/dev/null || diff_tool=(--no-diffoscope)
start=$SECONDS
# Bounded: two builds with their tests take a few minutes.
(cd "$work/src" && timeout 1800 reprotest --verbosity 1 --vary=-user_group "${diff_tool[@]}" \
  --store-dir "$work/store" -c "$build_command" . 'build-rp/*.deb build-rp/*.tar.gz' \
  -- null) 2>&1 | tee "$work/reprotest.log"
status=${PIPESTATUS[0]}
echo "reprotest: status $status after $((SECONDS - start)) s"
[ "$status" -eq 0 ] || { echo "reprotest lane: the builds differ or a build failed"; exit 1; }
# What reprotest kept of each build, by the artifact's path.
made=$(cd "$work/store/control" && find . -type f | sort)
[ "$(echo "$made" | grep -c -E '\.deb$|\.tar\.gz$')" -eq 2 ] ||
  { echo "reprotest lane: it compared not one .deb and one .tar.gz: $made"; exit 1; }
for name in $made; do
  cmp "$work/store/control/$name" "$work/store/experiment-1/$name" ||
    { echo "reprotest lane: $name differs"; exit 1; }
done
echo "reproducible under reprotest's variations: $(basename -a $made | tr '\n' ' ')"
echo "reprotest lane: passed"
