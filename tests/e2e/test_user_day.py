"""One user's day with the installed program, driven only from outside: the
keyboard and the mouse through xdotool, the controls found and read through
the accessibility tree over AT-SPI, as a screen reader sees them.

    test_user_day.py <source folder> <build folder>

Needs an X display with a window manager, a session bus (for AT-SPI), and
xdotool, trayer and desktop-file-validate; ./test.sh provides all of them.
"""

import contextlib
import datetime
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import warnings
import xml.etree.ElementTree as ElementTree
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "support"))
from desktop_entry import exec_arguments, read_entry  # noqa: E402

try:
    import pyatspi  # noqa: E402
    from desktop import (Desktop, NotFound, descendants, find, find_all, is_showing,  # noqa: E402
                         wait_for)
except ImportError as error:  # reported as a skip below
    pyatspi = None
    IMPORT_ERROR = error

SOURCE = Path(sys.argv[1]).resolve()
BUILD = Path(sys.argv[2]).resolve()
warnings.filterwarnings("ignore", category=DeprecationWarning)
HOT_KEY = "ctrl+alt+t"  # the supplied combination, Ctrl+Alt+T
# Tasks in a tab of their own that make a save take long enough to be cut.
BULK_TASKS = 100000


def listener_inode(port):
    """The inode of the socket listening on 127.0.0.1:port, or None."""
    local = f"0100007F:{port:04X}"
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if fields[1] == local and fields[3] == "0A":
                return fields[9]
    return None


def holds_socket(pid, inode):
    folder = Path(f"/proc/{pid}/fd")
    with contextlib.suppress(OSError):
        return any(os.readlink(fd) == f"socket:[{inode}]" for fd in folder.iterdir())
    return False


def day_offset_hours():
    """The reminder's date is chosen in the editor's date field one day back
    from tomorrow, which does not exist on the last day of a month; the day
    is then lived in a time zone where it is not (local dates on Earth span
    two days at any moment). Also clear of midnight, so that the date holds."""
    utc = datetime.datetime.now(datetime.timezone.utc)
    for hours in range(0, 15):
        for offset in (hours, -hours):
            if offset < -12:
                continue
            local = utc + datetime.timedelta(hours=offset)
            if (local + datetime.timedelta(days=1)).day != 1 and local.hour < 23:
                return offset
    raise AssertionError("no time zone found")


def task_file_subjects(path):
    root = ElementTree.parse(path).getroot()
    return [todo.findtext("Subject") for todo in root.iter("ToDo")]


def task_in_file(path, subject):
    root = ElementTree.parse(path).getroot()
    for todo in root.iter("ToDo"):
        if todo.findtext("Subject") == subject:
            return todo
    raise AssertionError(f"no task {subject!r} in {path}")


def days_to_datetime(days):
    return datetime.datetime(1899, 12, 30) + datetime.timedelta(days=float(days))


class UserDayTest(unittest.TestCase):
    def setUp(self):
        if pyatspi is None:
            self.skipTest(f"python3-pyatspi is missing: {IMPORT_ERROR}")
        for tool in ["xdotool", "trayer", "desktop-file-validate"]:
            if subprocess.run(["which", tool], capture_output=True).returncode != 0:
                self.skipTest(f"{tool} is not installed")
        if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            self.skipTest("needs an X display and a session bus")

        self.temp = tempfile.TemporaryDirectory(prefix="tasklume-day-")
        self.home = Path(self.temp.name)
        self.prefix = self.home / ".local"
        self.folder = self.prefix / "share" / "tasklume"
        self.tasks_file = self.folder / "Tasks.xml"
        self.offset = day_offset_hours()
        self.env = dict(os.environ)
        for name in ["LC_ALL", "LC_TIME", "LANGUAGE", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR"]:
            self.env.pop(name, None)
        # A runtime folder of its own: the single-instance lock and socket of
        # this user's program must not meet another copy started meanwhile.
        runtime = self.home / "runtime"
        runtime.mkdir(mode=0o700)
        self.env.update({
            "XDG_RUNTIME_DIR": str(runtime),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local" / "share"),
            "XDG_CONFIG_DIRS": str(self.home / "xdg"),
            # The C locale shows the seconds in the editor's time field.
            "LANG": "C.UTF-8",
            # A POSIX zone name: "DAY-3" is three hours east of UTC.
            "TZ": f"DAY{-self.offset:+d}",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "TASKLUME_PREFIX": str(self.prefix),
            "TASKLUME_BUILD_DIR": str(BUILD),
        })
        self.desktop = Desktop(self.env)
        self.program = None
        self.others = []  # other computers: their program, windows and files
        self.radicale = None
        self.tray_host = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
             "--heighttype", "pixel", "--height", "24", "--SetDockType", "true"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tearDown(self):
        for program in [self.program] + [c["program"] for c in self.others]:
            if program and program.poll() is None:
                program.kill()
                program.wait()
        if self.radicale:
            self.radicale.terminate()
            self.radicale.wait()
        self.tray_host.terminate()
        self.tray_host.wait()
        self.temp.cleanup()

    # -- the user's clock ------------------------------------------------

    def now(self):
        zone = datetime.timezone(datetime.timedelta(hours=self.offset))
        return datetime.datetime.now(zone).replace(tzinfo=None)

    # -- starting and ending ----------------------------------------------

    def start_from_menu(self):
        """Starts the program as the application menu does, from its entry."""
        entry_path = self.prefix / "share" / "applications" / "tasklume.desktop"
        entry = read_entry(entry_path)
        with open(self.home / "program.log", "ab") as log:
            self.program = subprocess.Popen(exec_arguments(entry["Exec"]), env=self.env,
                                            stdout=log, stderr=log)
        # A program built with the sanitizers takes a while to come up.
        self.app = self.desktop.application("Tasklume", timeout=60, pid=self.program.pid)
        self.main = self.desktop.window(self.app, "Tasklume")
        self.dismiss_welcome()

    def dismiss_welcome(self):
        try:
            welcome = self.desktop.window(self.app, "Welcome", timeout=5)
        except NotFound:
            return
        self.desktop.click(find(welcome, name="Start Using Now!"))
        self.desktop.window_gone(self.app, "Welcome")

    def quit(self):
        self.desktop.press(find(self.main, role=pyatspi.ROLE_MENU_ITEM, name="Exit", showing=False))
        status = self.program.wait(timeout=30)
        self.assertEqual(status, 0, (self.home / "program.log").read_text(errors="replace"))

    # -- what the user does in the windows --------------------------------

    def menu(self, title, item):
        """Opens a menu of the menu bar with a click and clicks one of its
        entries (a command that opens a modal window cannot be run through
        the accessibility bus: the call would wait for the window)."""
        bar = find(self.main, role=pyatspi.ROLE_MENU_BAR)
        menu = find(bar, role=pyatspi.ROLE_MENU_ITEM, name=title)
        self.desktop.click(menu)
        entry = self.desktop.wait_find(menu, role=pyatspi.ROLE_MENU_ITEM, name=item)
        self.desktop.click(entry)

    def choose_tab(self, title):
        tab = find(self.main, role=pyatspi.ROLE_PAGE_TAB, name=title)
        strip = tab.parent
        self.desktop.click(tab)

        def chosen():
            return (tab.getState().contains(pyatspi.STATE_SELECTED) or
                    (strip.name or "").strip() == title)
        wait_for(chosen, f"the tab {title} to be chosen", 5)

    def shown_subjects(self):
        """The subjects in the list, as a screen reader reads its first column."""
        table = find(self.main, role=pyatspi.ROLE_TREE, name="Tasks").queryTable()
        return sorted(table.getAccessibleAt(row, 0).name for row in range(table.nRows))

    def add_task(self, subject, reminder_in_seconds=None):
        self.desktop.key("ctrl+n")
        editor = self.desktop.window(self.app, "Add New Task")
        self.desktop.type(subject)
        if reminder_in_seconds is not None:
            self.set_reminder(editor, reminder_in_seconds)
        self.desktop.press(find(editor, role=pyatspi.ROLE_PUSH_BUTTON, name="OK"))
        self.desktop.window_gone(self.app, "Add New Task")

    def set_reminder(self, editor, seconds):
        self.desktop.press(find(editor, role=pyatspi.ROLE_PAGE_TAB, name="Reminder"))
        self.desktop.press(self.desktop.wait_find(editor, role=pyatspi.ROLE_CHECK_BOX,
                                                  name="Use Reminder"))
        date_field, time_field = find_all(editor, role=pyatspi.ROLE_SPIN_BUTTON)[:2]
        wait_for(lambda: date_field.getState().contains(pyatspi.STATE_ENABLED),
                 "the reminder's date field to be enabled", 5)
        # The field offers tomorrow; the day section steps back to today.
        today = self.now().date()
        want = f"{today.day} {today:%b} {today.year}"
        self.desktop.click(date_field)
        self.desktop.key("Home", "Down")
        wait_for(lambda: date_field.queryText().getText(0, -1) == want,
                 f"the reminder date {want}", 5)
        due = self.now() + datetime.timedelta(seconds=seconds)
        self.desktop.click(time_field)
        self.desktop.key("ctrl+a")
        self.desktop.type(due.strftime("%H:%M:%S"))
        wait_for(lambda: time_field.queryText().getText(0, -1) == due.strftime("%H:%M:%S"),
                 "the reminder time", 5)

    # -- the day ------------------------------------------------------------

    def test_one_users_day(self):
        try:
            self.live_the_day()
        except BaseException:
            # What the screen showed when the day went wrong.
            shot = BUILD / "Testing" / "user-day-failure.png"
            subprocess.run(["import", "-window", "root", str(shot)], env=self.env)
            print(f"\nThe screen at the failure: {shot}", file=sys.stderr)
            log = self.home / "program.log"
            if log.exists():
                print("The end of the program's output:\n" +
                      "\n".join(log.read_text(errors="replace").splitlines()[-40:]), file=sys.stderr)
            raise

    def live_the_day(self):
        self.step_1_install_and_start_from_the_menu()
        self.step_2_set_up_and_add_three_tasks_in_two_tabs()
        snoozed_at = self.step_3_close_to_the_tray_and_snooze_the_reminder()
        self.step_4_the_hot_key_brings_the_window_back()
        self.step_5_pin_a_note_type_into_it_and_close_it()
        self.step_6_export_to_csv_and_html()
        self.step_7_quit()
        self.step_8_everything_is_there_after_a_new_start(snoozed_at)
        self.step_9_a_kill_during_a_save_loses_nothing()
        self.step_10_a_task_reaches_a_second_computer_after_sync_now()
        self.step_11_uninstall_keeps_the_data()

    def step_1_install_and_start_from_the_menu(self):
        result = subprocess.run([str(SOURCE / "install.sh")], env=self.env,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        entry = self.prefix / "share" / "applications" / "tasklume.desktop"
        validation = subprocess.run(["desktop-file-validate", str(entry)],
                                    capture_output=True, text=True)
        self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)
        self.assertTrue((self.prefix / "share" / "icons" / "hicolor" / "48x48" / "apps" /
                         "tasklume.png").is_file())
        self.start_from_menu()

    def step_2_set_up_and_add_three_tasks_in_two_tabs(self):
        # The options: the global hot key, and a start at log-on.
        self.desktop.click(find(self.main, role=pyatspi.ROLE_PUSH_BUTTON, name="Options"))
        options = self.desktop.window(self.app, "Options")
        self.desktop.press(find(options, role=pyatspi.ROLE_RADIO_BUTTON,
                                name="Enabled, use this key combination:"))
        self.desktop.press(find(options, role=pyatspi.ROLE_RADIO_BUTTON,
                                name="Start for current user only"))
        self.desktop.press(find(options, role=pyatspi.ROLE_PUSH_BUTTON, name="OK"))
        self.desktop.window_gone(self.app, "Options")
        log_on = read_entry(self.home / ".config" / "autostart" / "Tasklume.desktop")
        self.assertEqual(exec_arguments(log_on["Exec"]), [str(self.folder / "tasklume"), "minimize"])

        self.add_task("Buy milk")
        self.assertIn("Buy milk", self.shown_subjects())
        self.choose_tab("Work")
        self.add_task("Write the report")
        self.assertEqual(self.shown_subjects(), ["Write the report"])

    def step_3_close_to_the_tray_and_snooze_the_reminder(self):
        # The third task comes due two seconds after it is added: the window
        # goes to the tray right after OK, before the reminder appears.
        hide = find(self.main, role=pyatspi.ROLE_PUSH_BUTTON, name="Hide")
        self.add_task("Call the bank", reminder_in_seconds=2)
        self.desktop.click(hide)
        wait_for(lambda: not is_showing(self.main), "the main window to go to the tray", 10)
        reminder = self.desktop.window(self.app, "Reminder", timeout=30)
        self.assertFalse(is_showing(self.main))
        subject = find(reminder, role=pyatspi.ROLE_TEXT)
        self.assertIn("Call the bank", subject.queryText().getText(0, -1))
        again = find(reminder, role=pyatspi.ROLE_COMBO_BOX)
        self.assertEqual(again.name, "5 minutes")
        snoozed_at = self.now()
        self.desktop.press(find(reminder, role=pyatspi.ROLE_PUSH_BUTTON, name="Close"))
        self.desktop.window_gone(self.app, "Reminder")
        return snoozed_at

    def step_4_the_hot_key_brings_the_window_back(self):
        self.assertFalse(is_showing(self.main))
        self.desktop.key(HOT_KEY)
        wait_for(lambda: is_showing(self.main), "the hot key to bring the window back", 10)

    def step_5_pin_a_note_type_into_it_and_close_it(self):
        self.desktop.click(find(self.main, role=pyatspi.ROLE_TABLE_CELL, name="Write the report"))
        self.menu("More", "Create Yellow Note...")
        note = self.desktop.window(self.app, "Note: Write the report")
        text = find(note, role=pyatspi.ROLE_TEXT)
        self.desktop.click(text)
        self.desktop.type("Bring the sales figures")
        wait_for(lambda: text.queryText().getText(0, -1) == "Bring the sales figures",
                 "the typed note text", 5)
        self.desktop.click(find(note, name="Close note"))
        self.desktop.window_gone(self.app, "Note: Write the report")

    def step_6_export_to_csv_and_html(self):
        for name in ["tasks.csv", "tasks.html"]:
            self.menu("Tools", "Export Task List")
            chooser = self.desktop.window(self.app, "Save As")
            self.desktop.type(str(self.home / name))
            self.desktop.key("Return")
            self.desktop.window_gone(self.app, "Save As")
        csv = wait_for(lambda: (self.home / "tasks.csv").read_bytes(), "the CSV export", 5)
        html = wait_for(lambda: (self.home / "tasks.html").read_bytes(), "the HTML export", 5)
        for subject in [b"Buy milk", b"Write the report", b"Call the bank"]:
            self.assertIn(subject, csv)
            self.assertIn(subject, html)
        self.assertIn(b"<html", html.lower())

    def step_7_quit(self):
        self.quit()

    def step_8_everything_is_there_after_a_new_start(self, snoozed_at):
        self.start_from_menu()
        self.choose_tab("General")
        self.assertIn("Buy milk", self.shown_subjects())
        self.choose_tab("Work")
        self.assertEqual(self.shown_subjects(), ["Call the bank", "Write the report"])

        report = task_in_file(self.tasks_file, "Write the report")
        self.assertEqual(report.findtext("Description"), "Bring the sales figures")
        reminder = task_in_file(self.tasks_file, "Call the bank").find("Reminder")
        self.assertEqual(reminder.findtext("Enabled"), "1")
        again = days_to_datetime(reminder.findtext("Time").replace(",", "."))
        expected = snoozed_at + datetime.timedelta(minutes=5)
        self.assertLess(abs((again - expected).total_seconds()), 60, f"remind again at {again}")

    def step_9_a_kill_during_a_save_loses_nothing(self):
        # A long task history in a tab of its own makes each save long.
        self.quit()
        tree = ElementTree.parse(self.tasks_file)
        task_data = tree.getroot().find("TaskData")
        template = task_in_file(self.tasks_file, "Buy milk")
        for number in range(BULK_TASKS):
            task = ElementTree.fromstring(ElementTree.tostring(template))
            task.find("Tab").text = "2"
            task.find("Subject").text = f"Old task {number}"
            task_data.append(task)
        tree.write(self.tasks_file, encoding="utf-8")
        before = set(task_file_subjects(self.tasks_file))

        self.start_from_menu()
        self.choose_tab("General")
        # The kill must come while the save runs; a save that ends between
        # two looks is followed by another one.
        for attempt in range(1, 11):
            subject = f"Pay the rent {attempt}"
            before_save = os.stat(self.tasks_file)
            self.desktop.key("ctrl+n")
            self.desktop.window(self.app, "Add New Task")
            self.desktop.type(subject)
            self.desktop.key("Return")
            outcome = self.kill_while_saving(before_save)
            if outcome == "killed" and subject not in task_file_subjects(self.tasks_file):
                print(f"killed during the save of try {attempt}", file=sys.stderr)
                break
            before = set(task_file_subjects(self.tasks_file))
            if outcome == "killed":  # just after the save after all
                self.start_from_menu()
                self.choose_tab("General")
            else:
                self.desktop.window_gone(self.app, "Add New Task")
        else:
            self.fail("no save could be interrupted in ten tries")

        after = set(task_file_subjects(self.tasks_file))
        self.assertLessEqual(before, after, "tasks lost by the kill")
        self.start_from_menu()
        self.choose_tab("General")
        self.assertIn("Buy milk", self.shown_subjects())
        self.assertIsNone(self.find_window_or_none("Error"))
        self.assertIsNone(self.find_window_or_none("Fatal error"))

    def kill_while_saving(self, before_save):
        """Kills the program the moment it has the task file's replacement
        open ("killed"), unless the task file is replaced before a look
        catches the save ("missed")."""
        fd_folder = Path(f"/proc/{self.program.pid}/fd")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.writes_task_file(fd_folder):
                self.program.send_signal(signal.SIGKILL)
                self.program.wait()
                return "killed"
            now = os.stat(self.tasks_file)
            if (now.st_ino, now.st_mtime_ns) != (before_save.st_ino, before_save.st_mtime_ns):
                return "missed"
            time.sleep(0.0005)
        self.fail("the program never saved after the task was added")

    def writes_task_file(self, fd_folder):
        """Whether the program has a file open that becomes the task file: a
        temporary one beside it, named or unnamed."""
        try:
            descriptors = os.listdir(fd_folder)
        except OSError:
            return False
        for descriptor in descriptors:
            try:
                link = os.readlink(fd_folder / descriptor)
            except OSError:  # closed meanwhile
                continue
            path = Path(link.removesuffix(" (deleted)"))
            if path.parent == self.folder and (path.name.startswith("Tasks.xml.") or
                                               path.name.startswith("#")):
                return True
        return False

    def find_window_or_none(self, name):
        try:
            return self.desktop.window(self.app, name, timeout=1)
        except NotFound:
            return None

    # -- a second computer, synced through a calendar server -------------

    def start_radicale(self):
        """The README's local Radicale: any user name and password."""
        # Other tests run their own servers beside this one: a port free a
        # moment ago may be theirs by the time this server binds it.
        for _ in range(5):
            with socket.socket() as probe:
                probe.bind(("127.0.0.1", 0))
                port = probe.getsockname()[1]
            self.radicale = subprocess.Popen(
                ["/usr/bin/python3", "-m", "radicale", "--config", "",
                 "--storage-filesystem-folder", str(self.home / "radicale-data"),
                 "--server-hosts", f"127.0.0.1:{port}"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: listener_inode(port) or self.radicale.poll() is not None,
                     "Radicale to listen", 20)
            if holds_socket(self.radicale.pid, listener_inode(port)):
                return f"http://127.0.0.1:{port}/"
            self.radicale.terminate()
            self.radicale.wait()
        self.fail("Radicale found no free port")

    @contextlib.contextmanager
    def on(self, computer):
        """Runs the steps inside on another computer's program."""
        mine = (self.program, self.app, self.main)
        self.program, self.app, self.main = computer["program"], computer["app"], computer["main"]
        try:
            yield
        finally:
            self.program, self.app, self.main = mine

    def second_computer(self):
        home = self.home / "laptop"
        runtime = home / "runtime"
        runtime.mkdir(parents=True, mode=0o700)
        env = dict(self.env, HOME=str(home), XDG_RUNTIME_DIR=str(runtime),
                   XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_DATA_HOME=str(home / ".local" / "share"),
                   TASKLUME_PREFIX=str(home / ".local"))
        result = subprocess.run([str(SOURCE / "install.sh")], env=env, capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        entry = read_entry(home / ".local" / "share" / "applications" / "tasklume.desktop")
        with open(home / "program.log", "ab") as log:
            program = subprocess.Popen(exec_arguments(entry["Exec"]), env=env, stdout=log,
                                       stderr=log)
        app = self.desktop.application("Tasklume", timeout=60, pid=program.pid)
        computer = {"program": program, "app": app,
                    "main": self.desktop.window(app, "Tasklume")}
        self.others.append(computer)
        with self.on(computer):
            self.dismiss_welcome()
        # Beside the desktop's window, not over it: the mouse reaches both.
        self.move_aside(program.pid)
        wait_for(lambda: self.desktop.extents(computer["main"]).x >= 800,
                 "the laptop's window to move aside", 10)
        return computer

    def stored_on_the_server(self, subject):
        """The desktop's state file names a task once the server stored it."""
        uid = task_in_file(self.tasks_file, subject).findtext("UID") or ""
        state = self.folder / "Sync.xml"
        return bool(uid) and state.exists() and uid in state.read_text(errors="replace")

    def move_aside(self, pid):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tasklume$"],
                               env=self.env, capture_output=True, text=True).stdout.split()
        for window in found:
            owner = subprocess.run(["xdotool", "getwindowpid", window], env=self.env,
                                   capture_output=True, text=True).stdout.strip()
            if owner == str(pid):
                self.desktop.xdotool("windowmove", window, "900", "0")

    def set_up_sync(self, server, choice_key, made=False):
        """Options, Sync page: the account, Find Calendars, then the General
        tab's calendar chosen with `choice_key` in its list (when `made`, a
        new calendar the page makes on the server), and OK."""
        self.desktop.click(find(self.main, role=pyatspi.ROLE_PUSH_BUTTON, name="Options"))
        options = self.desktop.window(self.app, "Options")
        self.desktop.press(find(options, role=pyatspi.ROLE_PAGE_TAB, name="Sync"))
        for name, text in [("Server", server), ("User name", "me"),
                           ("Password", "a password")]:
            field = self.desktop.wait_find(options, name=name)
            # The keyboard's way in: the page may still be growing under a
            # click when the program is slow (sanitizers).
            self.desktop.focus(field)
            self.desktop.type(text)
            if name != "Password":
                wait_for(lambda: field.queryText().getText(0, -1) == text,
                         f"{text!r} in the field {name}", 10)
        self.desktop.press(find(options, role=pyatspi.ROLE_PUSH_BUTTON, name="Find Calendars"))
        self.wait_for_text(options, "Connected.")
        general = wait_for(lambda: self.combo_beside(options, "General"),
                           "the General tab's calendar choice", 10)
        # Opened through its own action, as a screen reader does: a click on
        # a slow program's growing page may miss it, and Return would then
        # press OK.
        self.desktop.press(general)
        time.sleep(0.5)
        self.desktop.key(choice_key, "Return")
        if made:
            self.wait_for_text(options, 'The calendar "General" was made on the server.')
        self.desktop.press(find(options, role=pyatspi.ROLE_PUSH_BUTTON, name="OK"))
        self.desktop.window_gone(self.app, "Options")

    @staticmethod
    def combo_beside(window, title):
        """The list box beside a label: a combo box reads as its choice."""
        for node in descendants(window):
            if node.getRole() == pyatspi.ROLE_LABEL and node.name == title:
                beside = node.parent.getChildAtIndex(node.getIndexInParent() + 1)
                if beside is not None and beside.getRole() == pyatspi.ROLE_COMBO_BOX:
                    return beside
        return None

    def wait_for_text(self, window, start):
        def shown():
            return any((node.name or "").startswith(start) for node in descendants(window))
        wait_for(shown, f"the text {start!r}", 60)

    def step_10_a_task_reaches_a_second_computer_after_sync_now(self):
        server = self.start_radicale()
        self.set_up_sync(server, "End", made=True)  # "New calendar", named after the tab
        wait_for(lambda: self.stored_on_the_server("Buy milk"), "the desktop's first sync", 60)
        laptop = self.second_computer()
        with self.on(laptop):
            self.set_up_sync(server, "Down")  # the calendar the desktop made
            wait_for(lambda: "Buy milk" in self.shown_subjects(),
                     "the desktop's tasks on the laptop", 60)

        self.choose_tab("General")  # back in the desktop's window
        self.add_task("Bring the cake")
        self.menu("Tools", "Sync Now")

        wait_for(lambda: self.stored_on_the_server("Bring the cake"),
                 "the new task on the server", 60)
        with self.on(laptop):
            self.assertNotIn("Bring the cake", self.shown_subjects())
            self.menu("Tools", "Sync Now")
            wait_for(lambda: "Bring the cake" in self.shown_subjects(),
                     "the new task on the laptop after Sync Now", 60)
            self.wait_for_text(self.main, "Synced just now")
            self.quit()

    def step_11_uninstall_keeps_the_data(self):
        self.quit()
        result = subprocess.run([str(SOURCE / "install.sh"), "--uninstall"], env=self.env,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(str(self.folder), result.stdout)
        self.assertFalse((self.folder / "tasklume").exists())
        self.assertFalse((self.prefix / "share" / "applications" / "tasklume.desktop").exists())
        self.assertFalse((self.prefix / "bin" / "tasklume").exists())
        self.assertFalse((self.home / ".config" / "autostart" / "Tasklume.desktop").exists())
        subjects = task_file_subjects(self.tasks_file)
        for subject in ["Buy milk", "Write the report", "Call the bank"]:
            self.assertIn(subject, subjects)
        self.assertTrue((self.folder / "Data.xml").is_file())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
