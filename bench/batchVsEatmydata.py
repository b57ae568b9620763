#!/usr/bin/env python3
"""Times a batch against the same batch under eatmydata, which turns every flush into a no-op:
the ratio is what waiting for the disk costs. Three batches, each side by side with its
eatmydata run, turn about, in one run of this script: `trevanto allpdb` over 1,000 copies of a
small book with no HDB files yet, the same replacing 1,000 HDB files, and `trevanto alltxt` over
300 texts. Prints the median times and their ratios.

usage: bench/batchVsEatmydata.py path/to/trevanto [rounds]     (needs: apt-get install eatmydata)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")


def folder_of_copies(root, name, source, count):
    folder = os.path.join(root, name)
    os.mkdir(folder)
    with open(source, "rb") as book:
        content = book.read()
    extension = os.path.splitext(source)[1]
    for number in range(count):
        with open(os.path.join(folder, f"book{number:04}{extension}"), "wb") as out:
            out.write(content)
    return folder


def remove_hdb_files(folder):
    for entry in os.listdir(folder):
        if entry.endswith(".hdb"):
            os.remove(os.path.join(folder, entry))


def timed(command, folder, prepare):
    prepare(folder)
    subprocess.run(["sync"], check=True)
    started = time.perf_counter()
    subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - started


def main():
    trevanto = os.path.realpath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not shutil.which("eatmydata"):
        sys.exit("needs eatmydata: apt-get install eatmydata")
    root = tempfile.mkdtemp(prefix="trevanto_bench_", dir=os.getcwd())
    try:
        databases = folder_of_copies(root, "databases", os.path.join(EXAMPLES, "fables.pdb"), 1000)
        texts = folder_of_copies(root, "texts", os.path.join(EXAMPLES, "fables.txt"), 300)
        batches = [
            ("1,000 databases, no HDB files yet", databases, ["allpdb"], remove_hdb_files),
            ("1,000 databases, replacing their HDB files", databases, ["allpdb"], lambda f: None),
            ("300 texts", texts, ["alltxt"], remove_hdb_files),
        ]
        print(f"{'batch':45} {'trevanto':>10} {'eatmydata':>10} {'ratio':>7}")
        for name, folder, arguments, prepare in batches:
            plain, eaten = [], []
            for _ in range(rounds):
                plain.append(timed([trevanto, *arguments], folder, prepare))
                eaten.append(timed(["eatmydata", trevanto, *arguments], folder, prepare))
            plain_median, eaten_median = statistics.median(plain), statistics.median(eaten)
            print(f"{name:45} {plain_median:9.3f}s {eaten_median:9.3f}s "
                  f"{plain_median / eaten_median:6.2f}x")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
