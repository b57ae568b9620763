"""Writes a PalmDoc database of about the given size in megabytes, for timing conversions.

usage: makeBigDatabase.py out.pdb [megabytes]
"""

import os
import random
import sys

# The tests' own way of laying out a Palm database.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
from cliSupport import doc_header, pdb_head  # noqa: E402

RECORD = 4096


def main():
    out = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    count = min(megabytes * 1024 * 1024 // RECORD, 65534)
    rng = random.Random(1)
    block = bytes(rng.getrandbits(8) for _ in range(RECORD * 16))
    records = [doc_header(2, count * RECORD, count, RECORD)]
    records += [block[(i % 16) * RECORD:(i % 16 + 1) * RECORD] for i in range(count)]
    with open(out, "wb") as file:
        file.write(pdb_head([len(record) for record in records], name=b"Big Book"))
        for record in records:
            file.write(record)
    print(f"{out}: {os.path.getsize(out)} bytes, {len(records)} records")


if __name__ == "__main__":
    main()
