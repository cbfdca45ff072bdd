#!/usr/bin/python3
"""Another device on the same calendar server, through python3-caldav.

    caldav_peer.py HOME USER PASSWORD COMMAND ARGS...

HOME is the address of the user's calendar home on the server (Radicale's
/USER/, Xandikos's /USER/calendars/). Commands (CAL is a calendar's name
in that home):
    mkcal CAL [COMPONENTS]     make a calendar (components: VTODO,VEVENT)
    calendars                  print each calendar's address and name, tab between
    add CAL UID SUMMARY        store a new task
    addat CAL NAME UID SUMMARY store a new task at CAL/NAME
    put CAL UID < ICS          store this very text for the task
    replace CAL UID < ICS      store this text over the task where it is
    complete CAL UID MODE TIME tick the pending occurrence off as python3-caldav
                               does (handle_rrule, rrule_mode MODE), at the
                               floating ISO time TIME
    pending CAL UID            print the day (YYYY-MM-DD) of the occurrence still
                               to do, or "none"
    set CAL UID NAME VALUE     set one property of the task (no If-Match)
    delete CAL UID             remove the task
    get CAL UID                print the task's text
    uids CAL                   print the UID of every task, one a line
    wipe CAL                   remove every task
"""
import re
import sys
from datetime import datetime, timedelta

import caldav
import recurring_ical_events


def calendar(client, home, name):
    return client.calendar(url=f"{home.rstrip('/')}/{name}/")


def task_text(uid, summary):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//peer//caldav//EN\r\n"
            f"BEGIN:VTODO\r\nUID:{uid}\r\nDTSTAMP:20240310T090000Z\r\nSUMMARY:{summary}\r\n"
            "END:VTODO\r\nEND:VCALENDAR\r\n")


def by_uid(cal, uid):
    return cal.object_by_uid(uid, comp_class=caldav.objects.Todo)


def set_property(obj, name, value):
    text = obj.data.replace("\r\n", "\n")
    line = f"{name}:{value}"
    pattern = re.compile(rf"^{re.escape(name)}[;:].*(\n[ \t].*)*$", re.MULTILINE)
    todo = text.index("BEGIN:VTODO")
    head, body = text[:todo], text[todo:]
    if pattern.search(body):
        body = pattern.sub(lambda _: line, body, count=1)
    else:
        body = body.replace("END:VTODO", line + "\nEND:VTODO", 1)
    obj.data = head + body
    obj.save()


def day_of(value):
    return value.date() if isinstance(value, datetime) else value


def pending_day(todo):
    """The occurrence still to do, as python3-caldav reads a series."""
    components = [c for c in todo.icalendar_instance.subcomponents if c.name == "VTODO"]
    master = next(c for c in components if "RECURRENCE-ID" not in c)
    start = master.get("DTSTART") or master.get("DUE")
    if not todo._is_pending(master):
        return None
    if "RRULE" not in master:
        return day_of(start.dt)
    # Its own way of ticking occurrences off: the last occurrence with
    # RANGE=THISANDFUTURE carries the series on.
    ahead = [c for c in components if "RECURRENCE-ID" in c
             and c["RECURRENCE-ID"].params.get("RANGE") == "THISANDFUTURE"]
    if ahead:
        return day_of(ahead[-1]["DTSTART"].dt) if todo._is_pending(ahead[-1]) else None
    # Otherwise the series as RFC 5545 spells it out (EXDATE, single
    # occurrences), expanded as python3-caldav's expand_rrule does.
    first = day_of(start.dt)
    occurrences = recurring_ical_events.of(todo.icalendar_instance, components=["VTODO"]) \
        .between(first, first + timedelta(days=800))
    days = sorted(day_of((o.get("DTSTART") or o.get("DUE")).dt)
                  for o in occurrences if todo._is_pending(o))
    return days[0] if days else None


def main():
    home, user, password, command, *args = sys.argv[1:]
    client = caldav.DAVClient(url=home, username=user, password=password)
    if command == "mkcal":
        components = (args[1] if len(args) > 1 else "VTODO").split(",")
        client.principal().make_calendar(name=args[0], cal_id=args[0],
                                         supported_calendar_component_set=components)
        return
    if command == "calendars":
        for cal in client.principal().calendars():
            print(f"{cal.url}\t{cal.get_display_name()}")
        return
    cal = calendar(client, home, args[0])
    if command == "add":
        cal.save_todo(ical=task_text(args[1], args[2]))
    elif command == "addat":
        # At an address of the peer's choosing, not one made from the UID.
        caldav.Todo(client=client, url=cal.url.join(args[1]), data=task_text(args[2], args[3]),
                    parent=cal).save()
    elif command == "put":
        cal.save_todo(ical=sys.stdin.read())
    elif command == "replace":
        todo = by_uid(cal, args[1])
        todo.data = sys.stdin.read()
        todo.save()
    elif command == "complete":
        by_uid(cal, args[1]).complete(completion_timestamp=datetime.fromisoformat(args[3]),
                                      handle_rrule=True, rrule_mode=args[2])
    elif command == "pending":
        day = pending_day(by_uid(cal, args[1]))
        print(day.isoformat() if day else "none")
    elif command == "set":
        set_property(by_uid(cal, args[1]), args[2], args[3])
    elif command == "delete":
        by_uid(cal, args[1]).delete()
    elif command == "get":
        sys.stdout.write(by_uid(cal, args[1]).data)
    elif command == "uids":
        for todo in cal.todos(include_completed=True):
            match = re.search(r"^UID:(.*)$", todo.data, re.MULTILINE)
            print(match.group(1).strip() if match else "")
    elif command == "wipe":
        for todo in cal.todos(include_completed=True):
            todo.delete()
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
