#!/usr/bin/python3
"""Another device that edits one calendar for as long as it is told to,
through python3-caldav, in one process.

    soak_peer.py CALENDAR_URL USER PASSWORD TIMEOUT_SECONDS

It reads commands from its standard input, one JSON object a line, and
answers each with one JSON line once done, {"ok": true} or {"error": TEXT}:

    {"create": UID, "values": VALUES}   store a new task
    {"set": UID, "field": NAME, "value": V}
                                        change one field of the task as it is
                                        on the server now, and store it
    {"delete": UID}                     remove the task
    {"dump": true}                      {"tasks": [[UID, VALUES], ...]}, every
                                        task of the calendar, a UID twice if
                                        the calendar holds it twice

VALUES is an object of subject, notes, priority ("low", "normal", "high"),
category ("" for none), due ("YYYY-MM-DD" or "" for none) and finished.
Finishing uses the library's own complete() and uncomplete().

The server may fail a request now and then (a proxy in front of it does so
on purpose): every command is tried again until it succeeds, and each is
written so that doing it twice does what doing it once does.
"""
import json
import logging
import sys
import time
from datetime import date, datetime, timezone

import caldav
import icalendar

TRIES = 40
PRIORITY_NUMBERS = {"high": 1, "normal": 5, "low": 9}


def priority_name(number):
    if 1 <= number <= 4:
        return "high"
    return "low" if 6 <= number <= 9 else "normal"


def first_category(component):
    value = component.get("CATEGORIES")
    if isinstance(value, list):
        value = value[0] if value else None
    cats = getattr(value, "cats", None) if value is not None else None
    return str(cats[0]).strip() if cats else ""


def values_of(todo):
    component = todo.icalendar_component
    due = component.get("DUE")
    due_day = due.dt.date() if due and isinstance(due.dt, datetime) else due.dt if due else None
    return {
        "subject": str(component.get("SUMMARY", "")),
        "notes": str(component.get("DESCRIPTION", "")),
        "priority": priority_name(int(component.get("PRIORITY", 0))),
        "category": first_category(component),
        "due": due_day.isoformat() if due_day else "",
        "finished": not todo._is_pending(),
    }


def set_field(component, field, value):
    name = {"subject": "SUMMARY", "notes": "DESCRIPTION", "priority": "PRIORITY",
            "category": "CATEGORIES", "due": "DUE"}[field]
    while name in component:
        component.pop(name)
    if field == "priority":
        component.add(name, PRIORITY_NUMBERS[value])
    elif field == "category":
        if value:
            component.add(name, [value])
    elif field == "due":
        if value:
            component.add(name, date.fromisoformat(value))
    elif value:
        component.add(name, value)


def new_task(uid, values):
    calendar = icalendar.Calendar()
    calendar.add("VERSION", "2.0")
    calendar.add("PRODID", "-//soak peer//caldav//EN")
    todo = icalendar.Todo()
    todo.add("UID", uid)
    todo.add("DTSTAMP", datetime.now(timezone.utc))
    todo.add("STATUS", "COMPLETED" if values["finished"] else "NEEDS-ACTION")
    if values["finished"]:
        todo.add("COMPLETED", datetime.now(timezone.utc))
    for field in ("subject", "notes", "priority", "category", "due"):
        set_field(todo, field, values[field])
    calendar.add_component(todo)
    return calendar.to_ical().decode()


class Peer:
    def __init__(self, url, user, password, timeout):
        client = caldav.DAVClient(url=url, username=user, password=password, timeout=timeout)
        self.calendar = client.calendar(url=url)

    def by_uid(self, uid):
        return self.calendar.object_by_uid(uid, comp_class=caldav.objects.Todo)

    def create(self, uid, values):
        self.calendar.save_todo(ical=new_task(uid, values))

    def set(self, uid, field, value):
        todo = self.by_uid(uid)
        if field == "finished":
            if value and todo._is_pending():
                todo.complete(completion_timestamp=datetime.now(timezone.utc))
            elif not value and not todo._is_pending():
                todo.uncomplete()
            return
        set_field(todo.icalendar_component, field, value)
        todo.save()

    def delete(self, uid):
        try:
            todo = self.by_uid(uid)
        except caldav.lib.error.NotFoundError:
            return  # an earlier try removed it and lost the answer
        todo.delete()

    def dump(self):
        return [[str(todo.icalendar_component.get("UID", "")), values_of(todo)]
                for todo in self.calendar.todos(include_completed=True)]


def run(peer, order):
    if "create" in order:
        peer.create(order["create"], order["values"])
    elif "set" in order:
        peer.set(order["set"], order["field"], order["value"])
    elif "delete" in order:
        peer.delete(order["delete"])
    elif "dump" in order:
        return {"tasks": peer.dump()}
    else:
        raise ValueError(f"unknown command {order}")
    return {"ok": True}


def main():
    url, user, password, timeout = sys.argv[1:]
    # The library warns of every failed request; the failures are on purpose.
    logging.getLogger().setLevel(logging.ERROR)
    peer = Peer(url, user, password, float(timeout))
    for line in sys.stdin:
        if not line.strip():
            continue
        order = json.loads(line)
        failures = []
        for _ in range(TRIES):
            try:
                answer = run(peer, order)
                break
            except Exception as error:  # the server's, the connection's: try again
                failures.append(f"{type(error).__name__}: {error}")
                time.sleep(0.02)
        else:
            answer = {"error": f"{TRIES} tries failed, the last: {failures[-1]}"}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
