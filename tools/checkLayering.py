#!/usr/bin/env python3
"""Checks what the compiler cannot: that only platform/ reaches the operating system.

The build already refuses an include of a library that a folder does not link (each library is
seen through an include root of its own), so who may include whom needs no check here. What is
left: only platform/ includes the operating system's headers, and the headers of the standard
library that reach the file system by name (<filesystem>, <fstream>), and only platform/ calls
the C library's functions that do (fopen, remove, rename): every name of a file goes through
platform/, which gives it to the system in the system's own form. The rest of src/ includes the
C++ standard library and the compiler's vector intrinsics, and zip/ includes zlib. No file reaches another folder by a
relative path, around its include roots. Prints every include or call that breaks a rule and
exits 1 if there is one."""

import os
import re
import sys

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# Headers of the compiler, not of the system: the vector intrinsics.
COMPILER_HEADER = re.compile(r"^([a-z0-9]*intrin|arm_neon)\.h$")
# Libraries' headers, and the one folder that may include each: zlib inflates for zip/ alone.
LIBRARY_HEADERS = {"zlib.h": "zip"}
# The standard library's own ways to a file by its name.
FILE_SYSTEM_HEADERS = {"filesystem", "fstream"}
FILE_SYSTEM_CALL = re.compile(r"(?<![\w.>:])(?:std::)?(fopen|freopen|remove|rename|tmpnam|tmpfile)\s*\(")


def sources(folder):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(root, name)


def includes(path):
    with open(path, encoding="utf-8") as source:
        return INCLUDE.findall(source.read())


def calls(path):
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            code = line.split("//", 1)[0]
            for match in FILE_SYSTEM_CALL.finditer(code):
                yield number, match.group(1)


def faults(folder, path):
    for kind, header in includes(path):
        if kind == '"':
            if ".." in header.split("/"):
                yield f"{folder} includes {header} by a relative path"
        elif folder == "platform" or LIBRARY_HEADERS.get(header) == folder:
            continue
        elif header.endswith(".h") and not COMPILER_HEADER.match(header):
            yield f"{folder} includes the system header <{header}>: only platform/ may"
        elif header in FILE_SYSTEM_HEADERS:
            yield f"{folder} includes <{header}>: only platform/ reaches files by name"
    if folder != "platform":
        for number, function in calls(path):
            yield f"line {number} calls {function}: only platform/ reaches files by name"


def main():
    found = []
    source_root = os.path.join(TOP, "src")
    for folder in sorted(os.listdir(source_root)):
        for path in sources(os.path.join(source_root, folder)):
            found += [f"{os.path.relpath(path, TOP)}: {fault}" for fault in faults(folder, path)]
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
