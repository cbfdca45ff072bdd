"""Reading a desktop entry as the desktop does: string escapes undone
strictly, and the Exec key split into arguments."""

STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
EXEC_QUOTED_ESCAPES = ['"', "`", "$", "\\"]


def unescape_string(value):
    """A string value with its escapes undone, strictly as GLib reads it: an
    unknown escape makes the whole entry unreadable for the desktop."""
    text, i = "", 0
    while i < len(value):
        if value[i] == "\\":
            escaped = value[i + 1:i + 2]
            if escaped not in STRING_ESCAPES:
                raise ValueError(f"invalid escape \\{escaped} in {value!r}")
            text += STRING_ESCAPES[escaped]
            i += 2
        else:
            text += value[i]
            i += 1
    return text


def read_entry(path):
    """The keys of the [Desktop Entry] group, with the string escapes undone."""
    values, in_group = {}, False
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            in_group = line == "[Desktop Entry]"
        elif in_group and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            values[key] = unescape_string(value)
    return values


def exec_arguments(exec_value):
    """Splits an Exec value as a launcher does: arguments apart by blanks,
    double-quoted ones with a backslash before each of " ` $ and backslash,
    and %% for a percent sign. Field codes are not expected."""
    if "%" in exec_value.replace("%%", ""):
        raise ValueError(f"field code in {exec_value!r}")
    arguments, current, quoted, i = [], None, False, 0
    while i < len(exec_value):
        char = exec_value[i]
        if quoted and char == "\\" and exec_value[i + 1:i + 2] in EXEC_QUOTED_ESCAPES:
            current += exec_value[i + 1]
            i += 1
        elif char == '"':
            quoted = not quoted
            current = current or ""
        elif char == " " and not quoted:
            if current is not None:
                arguments.append(current)
            current = None
        else:
            current = (current or "") + char
        i += 1
    if quoted:
        raise ValueError(f"unbalanced quotes in {exec_value!r}")
    if current is not None:
        arguments.append(current)
    return [argument.replace("%%", "%") for argument in arguments]
