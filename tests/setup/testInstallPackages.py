"""tools/installPackages.sh on a machine of fakes: dpkg-query says what is installed, apt-get
and sudo record how they were called, and id says who runs the script. Nothing is installed."""

import os
import subprocess
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
SCRIPT = os.path.join(TOOLS, "installPackages.sh")

FAKES = {
    "dpkg-query": """#!/bin/sh
for package in $FAKE_INSTALLED; do
  [ "$package" = "$3" ] && { printf 'install ok installed'; exit 0; }
done
exit 1
""",
    "apt-get": """#!/bin/sh
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >> "$FAKE_LOG"
""",
    "sudo": """#!/bin/sh
echo "sudo" >> "$FAKE_LOG"
exec "$@"
""",
    "id": """#!/bin/sh
echo "$FAKE_UID"
""",
}
# The only real commands the script may use: no real sudo or apt-get can be reached.
REAL_TOOLS = ["sh", "cat", "dirname", "env"]


def package_list(name):
    with open(os.path.join(TOOLS, "packages-" + name)) as packages:
        return packages.read().split()


class InstallPackages(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="trevanto-install-")
        self.bin = os.path.join(self.folder.name, "bin")
        os.mkdir(self.bin)
        for tool in REAL_TOOLS:
            os.symlink(subprocess.run(["sh", "-c", f"command -v {tool}"], check=True,
                                      stdout=subprocess.PIPE).stdout.decode().strip(),
                       os.path.join(self.bin, tool))
        self.log = os.path.join(self.folder.name, "log")

    def tearDown(self):
        self.folder.cleanup()

    def install(self, which, installed, uid, with_sudo=True):
        if os.path.exists(self.log):
            os.remove(self.log)
        for name, script in FAKES.items():
            if name == "sudo" and not with_sudo:
                continue
            path = os.path.join(self.bin, name)
            with open(path, "w") as out:
                out.write(script)
            os.chmod(path, 0o755)
        result = subprocess.run(
            ["sh", SCRIPT, which], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env={"PATH": self.bin, "FAKE_INSTALLED": " ".join(installed),
                 "FAKE_UID": str(uid), "FAKE_LOG": self.log})
        calls = []
        if os.path.exists(self.log):
            with open(self.log) as log:
                calls = log.read().splitlines()
        return result, calls

    def test_a_machine_that_has_everything_runs_no_apt_get(self):
        everything = package_list("build") + package_list("windows") + package_list("test")
        for which in ["build", "windows", "test"]:
            for uid in [0, 1000]:
                with self.subTest(which=which, uid=uid):
                    result, calls = self.install(which, everything, uid, with_sudo=False)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(calls, [])

    def test_root_installs_what_is_missing_without_sudo(self):
        build = package_list("build")
        result, calls = self.install("build", build[1:], 0)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(calls, ["apt-get update -qq (DEBIAN_FRONTEND=)",
                                 f"apt-get install -y -qq {build[0]} "
                                 "(DEBIAN_FRONTEND=noninteractive)"])

    def test_a_user_installs_through_sudo(self):
        result, calls = self.install("test", package_list("build"), 1000)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(calls, ["sudo", "apt-get update -qq (DEBIAN_FRONTEND=)", "sudo",
                                 "apt-get install -y -qq "
                                 + " ".join(package_list("windows") + package_list("test"))
                                 + " (DEBIAN_FRONTEND=noninteractive)"])

    def test_a_user_without_sudo_is_told_what_is_missing(self):
        build = package_list("build")
        result, calls = self.install("build", build[:-1], 1000, with_sudo=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"these packages are missing: {build[-1]}", result.stderr.decode())
        self.assertEqual(calls, [])

    def test_an_unknown_list_is_a_usage_error(self):
        result, calls = self.install("everything", [], 0)
        self.assertEqual(result.returncode, 64)
        self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
