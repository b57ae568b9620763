#!/usr/bin/env python3
"""Builds each layer probe (tests/layers/CMakeLists.txt) and checks that the compiler refuses
every forbidden header, by name, and builds every allowed one.

usage: testLayerProbes.py CMAKE BUILD_DIR TARGET:HEADER:builds|refused ..."""

import subprocess
import sys


def main():
    cmake, build_dir, probes = sys.argv[1], sys.argv[2], sys.argv[3:]
    faults = []
    for probe in probes:
        target, header, expected = probe.split(":")
        built = subprocess.run([cmake, "--build", build_dir, "--target", target],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if expected == "builds" and built.returncode != 0:
            faults.append(f"{target} did not build:\n{built.stdout}")
        elif expected == "refused" and (built.returncode == 0 or header not in built.stdout):
            faults.append(f"{target} was not refused for {header}:\n{built.stdout}")
        else:
            print(f"{target}: {expected}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
