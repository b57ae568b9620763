#!/bin/sh
# Installs the Debian packages that building trevanto, or running its whole test suite, needs
# and that the machine lacks. Root installs them itself; anyone else through sudo. The package
# lists are asked for only when a package is missing, so that a machine that has everything
# runs no apt-get at all.
#
# usage: tools/installPackages.sh build|windows|test
#   build     what building the program and its tests needs
#   windows   that, and what cross-compiling the Windows program needs
#   test      all of that, and what the whole test suite needs
set -eu
here=$(dirname "$0")
case "${1:-}" in
  build) lists="$here/packages-build" ;;
  windows) lists="$here/packages-build $here/packages-windows" ;;
  test) lists="$here/packages-build $here/packages-windows $here/packages-test" ;;
  *)
    echo "usage: $0 build|windows|test" >&2
    exit 64
    ;;
esac

missing=""
for package in $(cat $lists); do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"ok installed") ;;
    *) missing="$missing $package" ;;
  esac
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo > /dev/null; then
  as_root="sudo"
else
  echo "$0: these packages are missing:$missing" >&2
  echo "$0: install them as root, or install sudo" >&2
  exit 1
fi
echo "installing:$missing"
$as_root apt-get update -qq
# shellcheck disable=SC2086  # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
