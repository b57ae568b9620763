#!/bin/sh
# Times `trevanto book.txt` (the whole process: intermediate database, HDB file) against
# Debian's txt2pdbdoc compressing the same text, side by side in one hyperfine run per book of
# the corpus (bench/makeCorpus.sh): trevanto with its fastest search, with AVX2 and with SSE2,
# each on every core and bound to one core with taskset (a path the processor lacks falls back
# to the fastest). Then prints the peak memory of a conversion of
# each book, and, with --big, of the 200 MB text that `bench/makeCorpus.sh --big` adds.
#
# usage: bench/textVsTxt2pdbdoc.sh path/to/trevanto [--big] [corpus files...]
#        (needs: apt-get install hyperfine txt2pdbdoc)
set -eu
trevanto=$(realpath "$1")
shift
top=$(dirname "$(realpath "$0")")/..
big=""
if [ "${1:-}" = "--big" ]; then
  big="$top/corpus/big.txt"
  shift
fi
[ $# -gt 0 ] || set -- "$top/corpus/kjv.txt" "$top/corpus/chinese.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\n' > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
cd "$work"
export PATH="$work/bin:$PATH"
for text in "$@"; do
  cp "$text" book.txt
  hyperfine -N --warmup 2 --runs 10 --prepare 'rm -f book.hdb reference.pdb' \
    "$trevanto book.txt" \
    "env TREVANTO_SEARCH=avx2 $trevanto book.txt" \
    "env TREVANTO_SEARCH=sse2 $trevanto book.txt" \
    "taskset -c 0 $trevanto book.txt" \
    "taskset -c 0 env TREVANTO_SEARCH=avx2 $trevanto book.txt" \
    "taskset -c 0 env TREVANTO_SEARCH=sse2 $trevanto book.txt" \
    'txt2pdbdoc book book.txt reference.pdb'
done
for text in "$@" $big; do
  cp "$text" book.txt
  rm -f book.hdb
  /usr/bin/time -f "peak memory converting $(basename "$text"): %M KB" "$trevanto" book.txt >/dev/null
done
