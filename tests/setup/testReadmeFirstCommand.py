"""Runs the README's first command, exactly as it stands, in a clean clone of this repository,
as whoever runs the test: it must build the program and convert the bundled sample. The
desktop opener is a do-nothing stand-in, so that no desktop program starts.

Exits with 77 when this is no git checkout, since a clean clone cannot be made."""

import os
import re
import subprocess
import sys
import tempfile

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def first_command(readme):
    """The first shell block of the README, which the README says builds and converts."""
    return re.search(r"```sh\n(.*?)```", readme, re.S).group(1).strip()


def main():
    if subprocess.run(["git", "-C", TOP, "rev-parse", "HEAD"], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        print("no git checkout to clone")
        return 77
    with tempfile.TemporaryDirectory(prefix="trevanto-readme-") as folder:
        clone = os.path.join(folder, "trevanto")
        subprocess.run(["git", "clone", "-q", TOP, clone], check=True)
        with open(os.path.join(clone, "README.md")) as readme:
            command = first_command(readme.read())
        tools = os.path.join(folder, "tools")
        os.mkdir(tools)
        with open(os.path.join(tools, "xdg-open"), "w") as opener:
            opener.write("#!/bin/sh\n")
        os.chmod(os.path.join(tools, "xdg-open"), 0o755)
        env = {**os.environ, "PATH": tools + os.pathsep + os.environ["PATH"]}
        print(f"$ {command}", flush=True)
        result = subprocess.run(["bash", "-c", command], cwd=clone, env=env,
                                stdout=subprocess.PIPE)
        output = result.stdout
        sys.stdout.buffer.write(output[-2000:])
        converted = output.endswith(b"examples/fables.hdb created.\n")
        header = b""
        hdb = os.path.join(clone, "examples", "fables.hdb")
        if os.path.exists(hdb):
            with open(hdb, "rb") as made:
                header = made.read(92)
        if result.returncode != 0 or not converted or header[:22] != b"Three Fables of Aesop\0" \
                or header[64:66] != b"\x38\x89":
            print(f"\nthe README's first command failed (status {result.returncode})")
            return 1
    print("\nthe README's first command built the program and converted the sample")
    return 0


if __name__ == "__main__":
    sys.exit(main())
