#!/usr/bin/env python3
"""Checks who may include whom, so that the build keeps the layering it claims:

    platform  <-  common  <-  convert   <-  frontend
                          <-  textdoc   <-

convert and textdoc know common and platform, never each other nor the front end; only the
front end knows them both; only platform/ includes the operating system's headers, and the
headers of the standard library that reach the file system by name (<filesystem>, <fstream>),
and only platform/ calls the C library's functions that do (fopen, remove, rename): every name
of a file goes through platform/, which gives it to the system in the system's own form. The
rest of src/ includes the C++ standard library and the compiler's vector intrinsics. The unit
tests of convert and textdoc keep to their subsystem too. Prints every include or call that
breaks a rule and exits 1 if there is one."""

import os
import re
import sys

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

MAY_INCLUDE = {
    "platform": {"platform"},
    "common": {"common", "platform"},
    "convert": {"convert", "common", "platform"},
    "textdoc": {"textdoc", "common", "platform"},
    "frontend": {"frontend", "convert", "textdoc", "common", "platform"},
}
TESTS_MAY_NOT_INCLUDE = {"convert": {"textdoc", "frontend"}, "textdoc": {"convert", "frontend"},
                         "common": {"convert", "textdoc", "frontend"}}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# Headers of the compiler, not of the system: the vector intrinsics.
COMPILER_HEADER = re.compile(r"^([a-z0-9]*intrin|arm_neon)\.h$")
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


def source_faults(library, path):
    for kind, header in includes(path):
        if kind == '"':
            owner = header.split("/", 1)[0]
            if owner not in MAY_INCLUDE[library]:
                yield f"{library} includes {header}"
        elif library == "platform":
            continue
        elif header.endswith(".h") and not COMPILER_HEADER.match(header):
            yield f"{library} includes the system header <{header}>: only platform/ may"
        elif header in FILE_SYSTEM_HEADERS:
            yield f"{library} includes <{header}>: only platform/ reaches files by name"
    if library != "platform":
        for number, function in calls(path):
            yield f"line {number} calls {function}: only platform/ reaches files by name"


def test_faults(subsystem, path):
    for kind, header in includes(path):
        if kind == '"' and header.split("/", 1)[0] in TESTS_MAY_NOT_INCLUDE[subsystem]:
            yield f"the tests of {subsystem} include {header}"


def main():
    faults = []
    for library in MAY_INCLUDE:
        for path in sources(os.path.join(TOP, "src", library)):
            faults += [f"{os.path.relpath(path, TOP)}: {fault}"
                       for fault in source_faults(library, path)]
    for subsystem in TESTS_MAY_NOT_INCLUDE:
        for path in sources(os.path.join(TOP, "tests", subsystem)):
            faults += [f"{os.path.relpath(path, TOP)}: {fault}"
                       for fault in test_faults(subsystem, path)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
