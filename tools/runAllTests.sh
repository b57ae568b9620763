#!/bin/sh
# The whole test suite: the release build, the builds for a big-endian, a 64-bit ARM and a
# 32-bit host, the build under AddressSanitizer and UndefinedBehaviorSanitizer, the text route's
# tests under ThreadSanitizer, the Windows program under wine, and the README's first command on
# a clean clone. Installs first whatever packages the machine lacks.
#
# Every part runs, whatever became of the parts before it; at the end a summary names each part,
# whether it passed, the tests that failed and the time it took. The exit status is 1 when
# anything failed.
set -u
cd "$(dirname "$0")/.."
tools/installPackages.sh test || exit 1
# The search paths are checked against the literal search on real text too.
bench/makeCorpus.sh > /dev/null || exit 1

summary=""
failed=0

# part <name> <command...>: runs the command and notes how it went under the name, which is also
# the name of the part's build folder where it has one.
part() {
  name=$1
  shift
  failures="build/$name/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failures"
  partStarted=$(date +%s)
  if "$@"; then
    result=passed
  else
    result=FAILED
    failed=1
  fi
  seconds=$(($(date +%s) - partStarted))
  tests=""
  if [ -f "$failures" ]; then
    tests=$(sed 's/^[0-9]*://' "$failures" | tr '\n' ' ')
  fi
  summary="$summary$(printf '%-16s %-7s %5d s  %s' "$name" "$result" "$seconds" "$tests")
"
}

suiteStarted=$(date +%s)
part release-tests cmake --workflow --preset release-tests
# Other hosts: big-endian s390x and 64-bit ARM under qemu-user, and 32-bit x86; each compares
# its output with the release build's program.
part s390x cmake --workflow --preset s390x
part aarch64 cmake --workflow --preset aarch64
part i686 cmake --workflow --preset i686
part sanitizers cmake --workflow --preset sanitizers
part thread-sanitizer cmake --workflow --preset thread-sanitizer
# Windows under wine, comparing its books with the release build's too.
part windows cmake --workflow --preset windows
part readme python3 tests/setup/testReadmeFirstCommand.py

printf '\nThe test suite, part by part:\n%s' "$summary"
printf 'all parts: %d s, %s\n' "$(($(date +%s) - suiteStarted))" \
  "$([ "$failed" = 0 ] && echo "every part passed" || echo "some failed")"
exit "$failed"
