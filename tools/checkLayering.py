#!/usr/bin/env python3
"""Checks who may include whom, so that the build keeps the layering it claims:

    platform  <-  common  <-  convert   <-  frontend
                          <-  textdoc   <-

convert and textdoc know common and platform, never each other nor the front end; only the
front end knows them both; only platform/ includes the operating system's headers (the rest of
src/ includes the C++ standard library and the compiler's vector intrinsics). The unit tests of
convert and textdoc keep to their subsystem too. Prints every include that breaks a rule and
exits 1 if there is one."""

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
COMPILER_HEADER = re.compile(r"^[a-z0-9]*intrin\.h$")


def sources(folder):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(root, name)


def includes(path):
    with open(path, encoding="utf-8") as source:
        return INCLUDE.findall(source.read())


def source_faults(library, path):
    for kind, header in includes(path):
        if kind == '"':
            owner = header.split("/", 1)[0]
            if owner not in MAY_INCLUDE[library]:
                yield f"{library} includes {header}"
        elif library != "platform" and header.endswith(".h") and not COMPILER_HEADER.match(header):
            yield f"{library} includes the system header <{header}>: only platform/ may"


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
