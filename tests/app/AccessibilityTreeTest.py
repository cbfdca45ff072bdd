#!/usr/bin/python3
"""Every window of the real Tasklume as a screen reader sees it.

    AccessibilityTreeTest.py <tasklume executable>

Runs a copy of the program in a temporary data folder with accessibility
on, drives it from outside the way a screen reader user would (AT-SPI
actions, and keys where a user needs the keyboard), opens each of its
windows and menus and walks their whole accessibility tree over AT-SPI
(a reminder window first, then the list of reminders that came due
together, which must list each task once, a repeating one too). A
control a user works with or reads (button, field, list, cell, tab, menu
entry...) whose name says nothing (empty, blanks or punctuation only) is
reported with its role and its path from the window; then the test fails.
The options' "Sync" page is walked as well, and each tab's calendar list
must be read as "Calendar of the tab <title>", not by its current choice.
It also chooses a tab as assistive technology does, with the page tab's own
action (and through the strip's selection interface where the toolkit
offers one), and fails unless the list shows that tab's tasks and the
program stores the choice at exit.

The run has a session bus of its own, and the accessibility bus that bus
starts on demand, so it neither sees nor disturbs a screen reader of the
desktop it runs on. It needs an X display (DISPLAY), dbus-daemon, xdotool
and /usr/bin/python3 with python3-pyatspi; without them it exits 77, which
ctest counts as skipped. trayer, when installed, hosts the tray icon whose
menu is walked too.
"""

import datetime
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
PROGRAM_NAME = "Tasklume"

# What a user works with or reads. Fillers, panels, labels and pictures are
# left out: they hold the rest or repeat it.
NAMED_ROLES = {
    "check box", "check menu item", "combo box", "dial", "entry", "link", "list",
    "list box", "list item", "menu", "menu item", "page tab", "page tab list",
    "password text", "popup menu", "push button", "radio button", "radio menu item",
    "scroll bar", "slider", "spin button", "table", "table cell", "table column header",
    "table row header", "text", "toggle button", "tree", "tree item", "tree table",
}
# Windows are read by their titles. (Inside a window a "frame" is a
# drawn rule, which needs no name.)
WINDOW_ROLES = {"dialog", "frame", "window"}


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIPPED)


def days_since_1899(seconds):
    """A moment in local time as the task file counts it."""
    local = datetime.datetime.fromtimestamp(seconds)
    return (local - datetime.datetime(1899, 12, 30)).total_seconds() / 86400


def says_nothing(name):
    return not any(character.isalnum() for character in name or "")


# ---------------------------------------------------------------------------
# The sandbox: folders, a session bus and the accessibility bus.


class Sandbox:
    """Private folders and a private session bus for one run."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tasklume-a11y.")
        runtime = self.path("runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ)
        self.env.update(
            XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=self.path("config"),
            XDG_CONFIG_DIRS=self.path("xdg"),
            XDG_DATA_HOME=self.path("data"),
            XDG_CACHE_HOME=self.path("cache"),
        )
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER",
                     "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.bus = None
        self.children = []

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def start_buses(self):
        """Starts the session bus, then has it start the accessibility bus
        (org.a11y.Bus, by D-Bus activation) before any program asks for it,
        so that every program of the run finds the same one."""
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().decode().strip()
        if not self.env["DBUS_SESSION_BUS_ADDRESS"]:
            raise RuntimeError("dbus-daemon gave no address for the session bus")
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True, timeout=30)
        address = reply.stdout.strip()
        if reply.returncode != 0 or not address:
            raise RuntimeError("the session bus did not start the accessibility bus "
                               f"(org.a11y.Bus): {reply.stderr.strip()}")
        print(f"Accessibility bus started by D-Bus activation: {address}")
        # This process reads the same buses. The program asks the session bus
        # for the address, as on a desktop: Qt 6.4 misses its start when
        # given AT_SPI_BUS_ADDRESS.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["XDG_RUNTIME_DIR"] = self.env["XDG_RUNTIME_DIR"]
        os.environ["AT_SPI_BUS_ADDRESS"] = address

    def spawn(self, command, log_name, extra_env=None):
        env = dict(self.env, **(extra_env or {}))
        log = open(self.path(log_name), "wb")
        child = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
        self.children.append(child)
        return child

    def a11y_bus_launcher_pid(self):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
             "string:org.a11y.Bus"],
            env=self.env, capture_output=True, text=True, timeout=10)
        words = reply.stdout.split()
        return int(words[-1]) if reply.returncode == 0 and words else None

    def close(self):
        for child in reversed(self.children):
            stop(child)
        if self.bus:
            # The launcher ends the accessibility bus and the registry with it.
            launcher = self.a11y_bus_launcher_pid()
            if launcher:
                os.kill(launcher, signal.SIGTERM)
            stop(self.bus)
        shutil.rmtree(self.root, ignore_errors=True)


def stop(process, timeout=10):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# ---------------------------------------------------------------------------
# The program in its data folder.

# A task file with what a screen reader must cope with: a reminder that
# has come due, a finished task, an overdue one, one without a subject, and
# a tab without a title.
TAB_TITLES = ("General", "Work", "Personal", "Untitled tab")
# Reminders that come due together a few seconds after the start, once
# the reminder due at the start has been walked and answered: more than
# three, so they show in one list. The bins repeat every week, due days
# ago, and are listed once.
MISSED_REMINDERS = (
    ("Take out the bins", "<Repeat>FREQ=WEEKLY</Repeat>"),
    ("Renew the passport", ""),
    ("Book the dentist", ""),
    ("Send the invoice", ""),
)
MISSED_DELAY_SECONDS = 12

EXTRA_TASKS = (
    "<ToDo><Tab>0</Tab><Completed>0</Completed><Subject>Call the plumber</Subject>"
    "<UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>2</Priority>"
    "<Category>Home</Category><Reminder><Enabled>1</Enabled><Time>46000</Time>"
    "<UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder>"
    "<Description>Ask about Tuesday.</Description><Attachment/></ToDo>"
    "<ToDo><Tab>0</Tab><Completed>1</Completed><Subject>Water the plants</Subject>"
    "<UseDueDate>1</UseDueDate><DueDate>46000</DueDate><Priority>1</Priority>"
    "<Category>Home</Category><Reminder><Enabled>0</Enabled><Time>0</Time>"
    "<UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder>"
    "<Description/><Attachment/></ToDo>"
    "<ToDo><Tab>0</Tab><Completed>0</Completed><Subject>Pay the rent</Subject>"
    "<UseDueDate>1</UseDueDate><DueDate>46000</DueDate><Priority>1</Priority>"
    "<Category>Finance</Category><Reminder><Enabled>0</Enabled><Time>0</Time>"
    "<UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder>"
    "<Description/><Attachment/></ToDo>"
    "<ToDo><Tab>0</Tab><Completed>0</Completed><Subject/>"
    "<UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>0</Priority>"
    "<Category/><Reminder><Enabled>0</Enabled><Time>0</Time>"
    "<UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder>"
    "<Description/><Attachment/></ToDo>"
    # Missed while the program was not running: more than three, so they
    # show together in one list. The bins repeat every week and have missed
    # many occurrences, and are listed once.
    + "".join(
        f"<ToDo><Tab>0</Tab><Completed>0</Completed><Subject>{subject}</Subject>"
        "<UseDueDate>1</UseDueDate><DueDate>46000</DueDate><Priority>1</Priority>"
        "<Category/><Reminder><Enabled>1</Enabled>"
        "<Time>{missed_due}</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify>"
        f"</Reminder><Description/><Attachment/>{repeat}</ToDo>"
        for subject, repeat in MISSED_REMINDERS)
)


class Program:
    """A copy of the executable with its supplied files, started with
    accessibility on."""

    SUPPLIED = ("Backup.xml", "DefaultTasks.xml", "Beep.wav")

    def __init__(self, executable, sandbox):
        self.sandbox = sandbox
        self.folder = sandbox.path("program")
        os.mkdir(self.folder)
        source = os.path.dirname(os.path.abspath(executable))
        self.executable = os.path.join(self.folder, os.path.basename(executable))
        shutil.copy2(executable, self.executable)
        for name in self.SUPPLIED:
            shutil.copy2(os.path.join(source, name), self.folder)
        if os.path.isdir(os.path.join(source, "help")):
            shutil.copytree(os.path.join(source, "help"), os.path.join(self.folder, "help"))
        self.write_data_files()
        self.process = None

    def write_data_files(self):
        with open(os.path.join(self.folder, "DefaultTasks.xml"), encoding="utf-8") as file:
            tasks = file.read()
        missed_due = days_since_1899(time.time() + MISSED_DELAY_SECONDS)
        tasks = tasks.replace("</TaskData>",
                              EXTRA_TASKS.replace("{missed_due}", f"{missed_due:.8f}") +
                              "</TaskData>", 1)
        tasks = tasks.replace("</Tabs>", "<ATab><Title/><Color>1</Color></ATab></Tabs>", 1)
        with open(os.path.join(self.folder, "Tasks.xml"), "w", encoding="utf-8") as file:
            file.write(tasks)
        with open(os.path.join(self.folder, "Backup.xml"), encoding="utf-8") as file:
            settings = file.read()
        # The welcome window is opened from the menu instead; a web site
        # makes the web links usable, so that they are walked as links.
        settings = settings.replace("<ShowWelcome>1</ShowWelcome>",
                                    "<ShowWelcome>0</ShowWelcome>")
        settings = settings.replace("<WebSite/>", "<WebSite>127.0.0.1:9</WebSite>")
        with open(os.path.join(self.folder, "Data.xml"), "w", encoding="utf-8") as file:
            file.write(settings)

    def start(self):
        self.process = self.sandbox.spawn(
            [self.executable], "program.log",
            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})

    def log(self):
        with open(self.sandbox.path("program.log"), encoding="utf-8", errors="replace") as file:
            return file.read()


# ---------------------------------------------------------------------------
# The program as a screen reader sees it.


class Timeout(Exception):
    pass


class ScreenReader:
    """Finds, walks and presses the program's accessible objects over
    AT-SPI, and hears the events it sends."""

    def __init__(self, program):
        # Imported here: the library reads the buses' addresses at import.
        import pyatspi
        from gi.repository import Gio, GLib

        self.pyatspi = pyatspi
        self.GLib = GLib
        self.Gio = Gio
        self.program = program
        self.events = []
        pyatspi.Registry.registerEventListener(self.events.append, "object:")
        self.bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["AT_SPI_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def pump(self, seconds=0.0):
        """Lets events arrive for `seconds`."""
        context = self.GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    # Generous: a build with the sanitizers runs several times slower.
    def wait_for(self, what, found, timeout=60):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.program.process.poll() is not None:
                raise RuntimeError(f"the program ended while waiting for {what} "
                                   f"(exit code {self.program.process.returncode})")
            result = found()
            if result:
                return result
            self.pump(0.1)
        raise Timeout(f"{what} did not appear within {timeout} seconds")

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.program.process.pid:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        app = self.application()
        if app is None:
            return []
        return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w]

    def showing(self, accessible):
        try:
            return accessible.getState().contains(self.pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def window(self, title, timeout=60):
        """The program's window titled `title` (or ending in it), once it
        shows."""
        def shown():
            for window in self.windows():
                if (window.name == title or window.name.endswith(title)) and \
                        self.showing(window):
                    return window
            return None
        return self.wait_for(f'the window "{title}"', shown, timeout)

    def wait_until_hidden(self, window, timeout=60):
        self.wait_for(f'the window "{window.name}" to close',
                      lambda: not self.showing(window), timeout)

    def find(self, root, role, name=None):
        """The first object of `role` below `root`, in the order of the tree,
        named `name` unless that is None."""
        pending = [root]
        while pending:
            accessible = pending.pop(0)
            try:
                if accessible.getRoleName() == role and name in (None, accessible.name):
                    return accessible
                pending.extend(c for c in (accessible.getChildAtIndex(i)
                                           for i in range(accessible.childCount)) if c)
            except Exception:
                continue
        raise LookupError(f'no {role} "{name or ""}" in "{root.name}"')

    def press(self, accessible, action="Press"):
        """Runs an action as a screen reader asks for it, without waiting
        for the answer: a press that opens a modal window answers only once
        that window closes."""
        actions = accessible.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if action not in names:
            raise LookupError(f'{accessible.getRoleName()} "{accessible.name}" offers no '
                              f'"{action}" action, only {names}')
        self.bus.call(accessible.app.bus_name, accessible.path, "org.a11y.atspi.Action",
                      "DoAction", self.GLib.Variant("(i)", (names.index(action),)), None,
                      self.Gio.DBusCallFlags.NONE, 60000, None, None, None)
        self.bus.flush_sync(None)
        self.pump(0.2)

    def menu_command(self, window, *path):
        """Presses a menu entry of the window's menu bar, such as
        ("Tools", "Find...")."""
        item = self.find(window, "menu item", path[0])
        for name in path[1:]:
            item = self.find(item, "menu item", name)
        self.press(item)

    def popup_menu(self, open_it, what, timeout=15):
        """Runs `open_it` and returns the menu that it opened, as the event
        of its showing tells."""
        self.pump(0.2)
        self.events.clear()
        open_it()

        def opened():
            for event in self.events:
                if event.type == "object:state-changed:showing" and event.detail1 == 1:
                    if event.source.getRoleName() in ("popup menu", "menu"):
                        return event.source
            return None
        return self.wait_for(what, opened, timeout)


# ---------------------------------------------------------------------------
# Walking the tree.


class Walk:
    """Every object of the windows walked, and the ones whose name says
    nothing."""

    def __init__(self, reader):
        self.reader = reader
        self.offenders = []
        self.walked = 0
        self.seen = set()

    def window(self, window, title=None):
        title = title or window.name
        print(f"Walking {window.getRoleName()} \"{title}\"")
        self.node(window, title, f"{window.getRoleName()} '{window.name}'", 0)

    def node(self, accessible, title, path, depth):
        self.walked += 1
        role = accessible.getRoleName()
        name = accessible.name or ""
        needs_name = role in NAMED_ROLES or (depth == 0 and role in WINDOW_ROLES)
        if needs_name and says_nothing(name):
            shown = "" if self.reader.showing(accessible) else " (not showing)"
            entry = f"{role} in \"{title}\"{shown}: {path}"
            if accessible.description:
                entry += f" (described as \"{accessible.description}\")"
            if entry not in self.seen:
                self.seen.add(entry)
                self.offenders.append(entry)
        if depth > 60:
            return
        for index in range(accessible.childCount):
            try:
                child = accessible.getChildAtIndex(index)
                if child is None:
                    continue
                label = child.name if not says_nothing(child.name) else f"#{index}"
                self.node(child, title, f"{path} > {child.getRoleName()} '{label}'", depth + 1)
            except Exception as error:
                print(f"  (skipped a part of {path}: {error})")


# ---------------------------------------------------------------------------
# The tour through the program.


def program_windows(pid, only_visible=False):
    """The program's X windows named after it, each with its place and size.
    (xdotool cannot combine --pid and --name reliably: the names are compared
    here.)"""
    command = ["xdotool", "search", "--all", "--pid", str(pid)]
    if only_visible:
        command.insert(2, "--onlyvisible")
    found = subprocess.run(command, capture_output=True, text=True).stdout.split()
    windows = []
    for window in found:
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                              text=True).stdout.strip()
        if name != PROGRAM_NAME:
            continue
        shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in shape.split() if "=" in line)
        place = {field: int(values.get(field, 0)) for field in ("X", "Y", "WIDTH", "HEIGHT")}
        windows.append(dict(place, ID=window))
    return windows


def tray_icon_window(pid):
    """The program's icon in the tray host: its small window."""
    for window in program_windows(pid):
        if 0 < window["WIDTH"] <= 64 and window["HEIGHT"] <= 64:
            return window
    return None


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def activate_main_window(pid):
    """Gives the keyboard to the main window, the largest of the program's
    windows named after it (the tray icon is one too)."""
    windows = program_windows(pid, only_visible=True)
    if not windows:
        raise RuntimeError("the main window is not on the screen")
    largest = max(windows, key=lambda window: window["WIDTH"] * window["HEIGHT"])
    subprocess.run(["xdotool", "windowactivate", "--sync", largest["ID"]], check=True,
                   capture_output=True, timeout=20)


# The tab the tour leaves chosen, which the program stores at exit.
CHOSEN_TAB = ("Work", 1)


def choose_tabs(reader, main):
    """Chooses tabs as assistive technology does: through the strip's
    selection interface where the toolkit offers one, and with the page
    tab's own action. Each choice shows that tab's tasks in the list."""
    strip = reader.find(main, "page tab list")
    tasks = reader.find(main, "tree", "Tasks")

    def rows():
        return tasks.queryTable().nRows

    first_tab_rows = rows()
    if first_tab_rows == 0:
        raise RuntimeError("the first tab's list is empty before any tab was chosen")
    try:
        selection = strip.querySelection()
    except NotImplementedError:
        selection = None
    if selection is not None:
        selection.selectChild(CHOSEN_TAB[1])
        reader.wait_for("the empty list of the tab chosen through the strip's selection",
                        lambda: rows() == 0, 15)
        selection.selectChild(0)
        reader.wait_for("the first tab's list again", lambda: rows() == first_tab_rows, 15)
    else:
        print("Not tried: the strip's selection interface (this Qt offers none over AT-SPI)")
    tab = reader.find(strip, "page tab", CHOSEN_TAB[0])
    reader.press(tab)
    # The strip is read by the name of its current tab.
    reader.wait_for(f'the tab "{CHOSEN_TAB[0]}" current in the strip',
                    lambda: strip.name == CHOSEN_TAB[0], 15)
    reader.wait_for(f'the empty list of the tab "{CHOSEN_TAB[0]}", chosen with its action',
                    lambda: rows() == 0, 15)


def walk_options(reader, walk, main):
    """Walks the options on their first page and on the "Sync" page, chosen
    with the page tab's action, where every tab's calendar list must be
    named after its tab."""
    reader.menu_command(main, "File", "Options...")
    dialog = reader.window("Options")
    walk.window(dialog)
    reader.press(reader.find(dialog, "page tab", "Sync"))

    def sync_page_shown():
        try:
            return reader.showing(reader.find(dialog, "push button", "Find Calendars"))
        except LookupError:
            return False
    reader.wait_for('the "Sync" page of the options', sync_page_shown, 15)
    walk.window(dialog, "Options, Sync page")
    lists = []
    pending = [dialog]
    while pending:
        accessible = pending.pop(0)
        if accessible.getRoleName() == "combo box" and reader.showing(accessible):
            lists.append(accessible.name or "")
        pending.extend(c for c in (accessible.getChildAtIndex(i)
                                   for i in range(accessible.childCount)) if c)
    expected = [f"Calendar of the tab {title}" for title in TAB_TITLES]
    if lists != expected:
        raise RuntimeError('the calendar lists of the "Sync" page are not each named after '
                           f"their tab: {lists}, expected {expected}")
    print(f"The Sync page's calendar lists are named: {lists}")
    reader.press(reader.find(dialog, "push button", "Cancel"))
    reader.wait_until_hidden(dialog)


def stored_last_tab(program):
    with open(os.path.join(program.folder, "Data.xml"), encoding="utf-8") as file:
        settings = file.read()
    start = settings.find("<LastTab>")
    end = settings.find("</LastTab>")
    return settings[start + len("<LastTab>"):end] if start >= 0 and end > start else None


def tour(reader, walk, pid, tray):
    print("Waiting for the main window and the reminder that has come due")
    main = reader.window(PROGRAM_NAME)
    reminder = reader.window("Reminder")
    walk.window(reminder, "Reminder!")
    reader.press(reader.find(reminder, "push button", "Close"))
    reader.wait_until_hidden(reminder)

    print("Waiting for the reminders that come due together, in one list")
    missed = reader.window("Missed Reminders")
    walk.window(missed)
    listed = reader.find(missed, "tree")
    rows = listed.queryTable().nRows
    if rows != len(MISSED_REMINDERS):
        raise RuntimeError(f"the missed list has {rows} rows, not one per task "
                           f"({len(MISSED_REMINDERS)})")
    reader.press(reader.find(missed, "push button", "Close"))
    reader.wait_until_hidden(missed)

    walk.window(main)
    for button in ("Sort By: Subject", "Category: All", "Tab menu"):
        control = reader.find(main, "push button", button)
        walk.window(reader.popup_menu(lambda: reader.press(control), f"the menu of {button}"),
                    f"menu of {button}")
        key("Escape")
    # The window opens with the keyboard in the task list.
    activate_main_window(pid)
    walk.window(reader.popup_menu(lambda: key("Menu"),
                                  "the task list's menu (Menu key in the list)"),
                "menu of the task list")
    key("Escape")

    reader.menu_command(main, "Tasks", "Add Task...")
    editor = reader.window("Add New Task")
    walk.window(editor)
    # The editor opens with the keyboard in the subject.
    walk.window(reader.popup_menu(lambda: key("Menu"), "the subject's menu (Menu key)"),
                "menu of the subject")
    key("Escape")
    reader.press(reader.find(editor, "push button", "Cancel"))
    reader.wait_until_hidden(editor)

    def walk_dialog(path, title, close):
        """Opens a dialog from the main window's menu, walks it, and closes it
        with `close`, a (role, name) pair."""
        reader.menu_command(main, *path)
        dialog = reader.window(title)
        walk.window(dialog)
        reader.press(reader.find(dialog, *close))
        reader.wait_until_hidden(dialog)

    walk_options(reader, walk, main)
    walk_dialog(("Help", "About Tasklume"), "About", ("push button", "OK"))
    walk_dialog(("Help", "Welcome Screen"), "Welcome", ("link", "Start Using Now!"))

    reader.menu_command(main, "Tools", "Master Category List...")
    categories = reader.window("Master Categories")
    walk.window(categories)
    reader.press(reader.find(categories, "push button", "Add"))
    new_category = reader.window("New Category")
    walk.window(new_category)
    reader.press(reader.find(new_category, "push button", "Cancel"))
    reader.wait_until_hidden(new_category)
    reader.press(reader.find(categories, "push button", "Cancel"))
    reader.wait_until_hidden(categories)

    reader.menu_command(main, "Tools", "Find...")
    find = reader.window("Find")
    # On Linux a combo box is read by its text, and by its label.
    box = reader.find(find, "combo box")
    reader.find(box, "text").queryEditableText().setTextContents("the")
    reader.press(reader.find(find, "push button", "Find"))
    reader.wait_for("the search results",
                    lambda: reader.showing(reader.find(find, "tree", "Search results")))
    walk.window(find)
    reader.press(reader.find(find, "push button", "Cancel"))
    reader.wait_until_hidden(find)

    # A task chosen in the list, as the arrow keys would choose it.
    tasks = reader.find(main, "tree", "Tasks")
    tasks.queryTable().addRowSelection(0)
    reader.pump(0.3)
    walk_dialog(("More", "View Details..."), "Edit Task", ("push button", "Cancel"))
    reader.menu_command(main, "More", "Create Yellow Note...")
    note = reader.window(reader.wait_for(
        "a yellow note", lambda: next((w.name for w in reader.windows()
                                       if w.name.startswith("Note: ") and
                                       reader.showing(w)), None)))
    walk.window(note)
    reader.press(reader.find(note, "push button", "Close note"))
    reader.wait_until_hidden(note)

    if tray:
        icon = reader.wait_for("the tray icon", lambda: tray_icon_window(pid))
        x = icon["X"] + icon["WIDTH"] // 2
        y = icon["Y"] + icon["HEIGHT"] // 2

        def right_click():
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "3"],
                           check=True)
        walk.window(reader.popup_menu(right_click, "the tray icon's menu"), "tray menu")
        key("Escape")
    else:
        print("Not walked: the tray menu (trayer, the tray host, is not installed)")

    choose_tabs(reader, main)

    # Last: the help window, shown maximised, covers the tray.
    reader.menu_command(main, "Help", "Help Topics")
    walk.window(reader.window("Tasklume Help"), "help window")

    print("Quitting through File > Exit")
    reader.menu_command(main, "File", "Exit")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    executable = sys.argv[1]
    if not os.environ.get("DISPLAY"):
        skip("no X display (test.sh provides one)")
    for tool in ("dbus-daemon", "dbus-send", "xdotool"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed")
    if importlib.util.find_spec("pyatspi") is None:
        skip("python3-pyatspi is not installed")

    sandbox = Sandbox()
    program = None
    try:
        sandbox.start_buses()
        tray = shutil.which("trayer")
        if tray:
            sandbox.spawn([tray, "--edge", "bottom", "--align", "right", "--widthtype",
                           "request", "--height", "24", "--SetDockType", "false"],
                          "trayer.log")
        program = Program(executable, sandbox)
        program.start()
        reader = ScreenReader(program)
        walk = Walk(reader)
        try:
            tour(reader, walk, program.process.pid, tray)
            program.process.wait(timeout=60)
        except (Timeout, LookupError, RuntimeError, subprocess.TimeoutExpired) as error:
            print(f"FAILED: {error}")
            print("The program's output:\n" + program.log())
            return 1
        print(f"Walked {walk.walked} accessible objects.")
        if program.process.returncode != 0:
            print(f"FAILED: the program ended with exit code {program.process.returncode}")
            print("The program's output:\n" + program.log())
            return 1
        if stored_last_tab(program) != str(CHOSEN_TAB[1]):
            print(f"FAILED: the tab chosen last, {CHOSEN_TAB[1]}, was not stored at exit "
                  f"(LastTab is {stored_last_tab(program)})")
            return 1
        if walk.offenders:
            print(f"FAILED: {len(walk.offenders)} controls have no name a screen reader could "
                  "speak (role, window, path from the window):")
            for offender in walk.offenders:
                print(f"  {offender}")
            return 1
        print("Every control has a name.")
        return 0
    finally:
        sandbox.close()


if __name__ == "__main__":
    sys.exit(main())
