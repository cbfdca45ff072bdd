"""The install rules, install.sh and the uninstall script, run for real into
temporary prefixes: the layout a desktop expects, the user's data kept over
a reinstall and after an uninstall, and the staging of packagers.

    test_install.py <source folder> <build folder>
"""

import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from desktop_entry import exec_arguments, read_entry  # noqa: E402

SOURCE = Path(sys.argv[1]).resolve()
BUILD = Path(sys.argv[2]).resolve()
PNG_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
SUPPLIED = ["DefaultTasks.xml", "Backup.xml", "Beep.wav"]


def run(command, env=None, check=True):
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"{command} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result


def cmake_install(prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = str(destdir)
    return run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], env=env)


def uninstall(prefix, home):
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
               XDG_CONFIG_DIRS=str(home / "xdg"))
    return run(["cmake", "-D", f"TASKLUME_PREFIX={prefix}", "-P",
                str(SOURCE / "packaging" / "Uninstall.cmake")], env=env)


def png_size(path):
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    return struct.unpack(">II", header[16:24])


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory(prefix="tasklume-install-")
        self.root = Path(self.temp.name)

    def tearDown(self):
        self.temp.cleanup()

    def test_a_fresh_install_lays_out_everything_a_desktop_looks_for(self):
        # Folder names a user may have: blanks, and the characters that the
        # desktop entry's quoting must escape.
        for name in ["plain", "with blanks", "odd $dollar `tick` \"quote\" 100%"]:
            with self.subTest(prefix=name):
                prefix = self.root / name / ".local"
                cmake_install(prefix)
                folder = prefix / "share" / "tasklume"
                executable = folder / "tasklume"

                self.assertTrue(os.access(executable, os.X_OK))
                for file in SUPPLIED:
                    self.assertEqual((folder / file).read_bytes(),
                                     (SOURCE / "resources" / file).read_bytes(), file)
                for page in ["What_Is_Tasklume.htm", "Quick_Tour.htm", "help.css"]:
                    self.assertTrue((folder / "help" / page).is_file(), page)
                self.assertFalse((folder / "Tasks.xml").exists(), "the program makes the user's files")

                launcher = prefix / "bin" / "tasklume"
                self.assertTrue(launcher.is_symlink())
                self.assertEqual(launcher.resolve(), executable.resolve())

                entry_path = prefix / "share" / "applications" / "tasklume.desktop"
                run(["desktop-file-validate", str(entry_path)])
                entry = read_entry(entry_path)
                self.assertEqual(exec_arguments(entry["Exec"]), [str(executable)])
                self.assertEqual(entry["TryExec"], str(executable))
                self.assertEqual(entry["Icon"], "tasklume")
                self.assertEqual(entry["Name"], "Tasklume")

                hicolor = prefix / "share" / "icons" / "hicolor"
                for size in PNG_SIZES:
                    self.assertEqual(png_size(hicolor / f"{size}x{size}" / "apps" / "tasklume.png"),
                                     (size, size))
                svg = ElementTree.parse(hicolor / "scalable" / "apps" / "tasklume.svg").getroot()
                self.assertTrue(svg.tag.endswith("svg"))
                self.assertEqual(svg.get("viewBox"), "0 0 48 48")

    def test_installing_again_keeps_the_users_files_and_a_dated_copy_of_each(self):
        prefix = self.root / ".local"
        folder = prefix / "share" / "tasklume"
        cmake_install(prefix)
        mine = {"Tasks.xml": b"<ToDoData>my tasks</ToDoData>\r\n", "Data.xml": b"<Data>mine</Data>\r\n"}
        for name, content in mine.items():
            (folder / name).write_bytes(content)
        (folder / "Beep.wav").write_bytes(b"an older sound")

        for round_number in [1, 2]:
            with self.subTest(install=round_number):
                cmake_install(prefix)
                for name, content in mine.items():
                    self.assertEqual((folder / name).read_bytes(), content)
                    copies = sorted(folder.glob(f"{name}.before-install-*"))
                    # Two installs in one second keep both copies.
                    self.assertEqual(len(copies), round_number, copies)
                    for copy in copies:
                        self.assertEqual(copy.read_bytes(), content)
                self.assertEqual((folder / "Beep.wav").read_bytes(),
                                 (SOURCE / "resources" / "Beep.wav").read_bytes())

    def test_uninstalling_removes_the_program_and_keeps_the_data(self):
        home = self.root / "home"
        prefix = home / ".local"
        folder = prefix / "share" / "tasklume"
        executable = folder / "tasklume"
        cmake_install(prefix)
        (folder / "Tasks.xml").write_text("<ToDoData/>")
        autostart = home / "config" / "autostart"
        autostart.mkdir(parents=True)
        (autostart / "Tasklume.desktop").write_text(
            f"[Desktop Entry]\nType=Application\nName=Tasklume\nExec={executable} minimize\n")
        other_autostart = home / "xdg" / "autostart"
        other_autostart.mkdir(parents=True)
        (other_autostart / "Tasklume.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Tasklume\nExec=/opt/other/tasklume minimize\n")

        result = uninstall(prefix, home)

        left = sorted(str(path.relative_to(home)) for path in home.rglob("*") if path.is_file())
        self.assertEqual(left, ["local/share/tasklume/Tasks.xml".replace("local", ".local"),
                                "xdg/autostart/Tasklume.desktop"])
        self.assertIn(str(folder), result.stdout)
        self.assertIn("Tasks.xml", result.stdout)

    def test_uninstalling_a_program_that_never_ran_leaves_no_folder(self):
        home = self.root / "home"
        prefix = home / ".local"
        cmake_install(prefix)
        result = uninstall(prefix, home)
        self.assertFalse((prefix / "share" / "tasklume").exists())
        self.assertIn("left no data behind", result.stdout)

    def test_a_packagers_staging_install_names_the_final_paths(self):
        stage = self.root / "stage"
        (stage / "usr" / "share" / "tasklume").mkdir(parents=True)
        # A staging folder is no earlier install: nothing is copied there.
        (stage / "usr" / "share" / "tasklume" / "Tasks.xml").write_text("<ToDoData/>")
        cmake_install("/usr", destdir=stage)
        entry = read_entry(stage / "usr" / "share" / "applications" / "tasklume.desktop")
        self.assertEqual(exec_arguments(entry["Exec"]), ["/usr/share/tasklume/tasklume"])
        self.assertEqual(os.readlink(stage / "usr" / "bin" / "tasklume"), "../share/tasklume/tasklume")
        self.assertTrue((stage / "usr" / "share" / "icons" / "hicolor" / "256x256" / "apps"
                         / "tasklume.png").is_file())

    def test_install_sh_refuses_to_replace_a_running_program(self):
        prefix = self.root / ".local"
        cmake_install(prefix)
        env = dict(os.environ, HOME=str(self.root), TASKLUME_PREFIX=str(prefix),
                   TASKLUME_BUILD_DIR=str(BUILD), QT_QPA_PLATFORM="offscreen",
                   XDG_CONFIG_HOME=str(self.root / "config"))
        program = subprocess.Popen([str(prefix / "bin" / "tasklume"), "minimize"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # The program is running once it has written its data files.
            for _ in range(200):
                if (prefix / "share" / "tasklume" / "Data.xml").exists():
                    break
                time.sleep(0.05)
            for arguments in [[], ["--uninstall"]]:
                with self.subTest(arguments=arguments):
                    result = run([str(SOURCE / "install.sh"), *arguments], env=env, check=False)
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn("Tasklume is running from", result.stderr)
                    self.assertTrue((prefix / "share" / "tasklume" / "tasklume").is_file())
        finally:
            program.terminate()
            program.wait(timeout=30)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
