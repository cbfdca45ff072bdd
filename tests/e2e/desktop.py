"""Driving a program from outside, as its user and a screen reader do: the
accessibility tree over AT-SPI to find and read controls, xdotool for the
keyboard and the mouse. Nothing here reaches inside the program."""

import subprocess
import time

import pyatspi

DEFAULT_TIMEOUT = 20.0


class NotFound(AssertionError):
    pass


def wait_for(condition, what, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Polls `condition` until it gives a true value, and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = condition()
        except (NotFound, LookupError, RuntimeError):
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise NotFound(f"gave up waiting for {what} after {timeout:.0f} s")
        time.sleep(interval)


def describe(accessible):
    try:
        return f"{accessible.getRoleName()} {accessible.name!r}"
    except Exception:  # a control that went away while we looked
        return "(gone)"


def is_showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def descendants(root, max_depth=30):
    """Every accessible below `root`, breadth first."""
    queue = [(root, 0)]
    while queue:
        accessible, depth = queue.pop(0)
        if depth:
            yield accessible
        if depth >= max_depth:
            continue
        try:
            count = accessible.childCount
        except Exception:
            continue
        for index in range(count):
            try:
                child = accessible.getChildAtIndex(index)
            except Exception:
                child = None
            if child is not None:
                queue.append((child, depth + 1))


def matches(accessible, role=None, name=None, description=None, showing=True):
    try:
        if role is not None and accessible.getRole() != role:
            return False
        if name is not None and (accessible.name or "").strip() != name:
            return False
        if description is not None and description not in (accessible.description or ""):
            return False
    except Exception:
        return False
    return not showing or is_showing(accessible)


def find_all(root, **criteria):
    return [accessible for accessible in descendants(root) if matches(accessible, **criteria)]


def find(root, **criteria):
    for accessible in descendants(root):
        if matches(accessible, **criteria):
            return accessible
    raise NotFound(f"no {criteria} below {describe(root)}")


class Desktop:
    """One X display with the AT-SPI registry of its session bus."""

    def __init__(self, env):
        self.env = env

    # -- the accessibility tree ------------------------------------------

    def application(self, name, timeout=DEFAULT_TIMEOUT, pid=None):
        """The application of that name; of that process, where several run."""
        def lookup():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                application = desktop.getChildAtIndex(index)
                if application is None or application.name != name:
                    continue
                if pid is None or application.get_process_id() == pid:
                    return application
            return None
        return wait_for(lookup, f"the application {name!r} on the accessibility bus", timeout)

    def windows(self, application):
        """The application's showing top-level windows."""
        found = []
        for index in range(application.childCount):
            window = application.getChildAtIndex(index)
            if window is not None and is_showing(window):
                found.append(window)
        return found

    def window(self, application, name, role=None, timeout=DEFAULT_TIMEOUT):
        """A showing top-level window of the application by its title."""
        def lookup():
            for window in self.windows(application):
                if matches(window, role=role, name=name):
                    return window
            return None
        try:
            return wait_for(lookup, f"the window {name!r}", timeout)
        except NotFound as error:
            shown = ", ".join(describe(window) for window in self.windows(application))
            raise NotFound(f"{error}; showing: {shown or 'nothing'}") from None

    def window_gone(self, application, name, timeout=DEFAULT_TIMEOUT):
        def gone():
            for index in range(application.childCount):
                window = application.getChildAtIndex(index)
                if window is not None and matches(window, name=name):
                    return False
            return True
        wait_for(gone, f"the window {name!r} to close", timeout)

    def wait_find(self, root, timeout=DEFAULT_TIMEOUT, **criteria):
        return wait_for(lambda: find(root, **criteria), f"{criteria} below {describe(root)}", timeout)

    # -- the keyboard and the mouse --------------------------------------

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "60", *keys)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", "30", text)

    def extents(self, accessible):
        """The control's rectangle on screen, once it has one."""
        def placed():
            box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return box if box.width > 0 and box.height > 0 and is_showing(accessible) else None
        return wait_for(placed, f"{describe(accessible)} to be placed on screen", 10)

    def click(self, accessible, button=1, x_from_right=None):
        """A real mouse click on the control: in its middle, or on its middle
        line `x_from_right` pixels from its right edge (a drop-down arrow)."""
        box = self.extents(accessible)
        x = box.x + (box.width // 2 if x_from_right is None else box.width - x_from_right)
        self.xdotool("mousemove", "--sync", str(x), str(box.y + box.height // 2))
        time.sleep(0.1)
        self.xdotool("click", str(button))

    def focus(self, accessible):
        """Gives the control the keyboard focus, as a screen reader user does."""
        accessible.queryComponent().grabFocus()
        wait_for(lambda: accessible.getState().contains(pyatspi.STATE_FOCUSED),
                 f"{describe(accessible)} to take the focus", 5)

    def press(self, accessible):
        """Runs the control's first action (press, click, toggle)."""
        action = accessible.queryAction()
        if action.nActions < 1:
            raise NotFound(f"{describe(accessible)} offers no action")
        action.doAction(0)
