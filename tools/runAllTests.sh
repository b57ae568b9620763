#!/bin/sh
# The whole test suite: the release build, the builds for a big-endian and a 32-bit host, the
# build under AddressSanitizer and UndefinedBehaviorSanitizer, the text route's tests under
# ThreadSanitizer, the Windows program under wine, and the README's first command on a clean
# clone. Installs first whatever packages
# the machine lacks.
set -eu
cd "$(dirname "$0")/.."
tools/installPackages.sh test
# The search paths are checked against the literal search on real text too.
bench/makeCorpus.sh > /dev/null
cmake --workflow --preset default
# Other hosts: big-endian s390x under qemu-user, and 32-bit x86; each compares its output with
# the default build's program.
cmake --workflow --preset s390x
cmake --workflow --preset i686
cmake --workflow --preset debug
cmake --workflow --preset tsan
cmake --workflow --preset windows
python3 tests/setup/testReadmeFirstCommand.py
