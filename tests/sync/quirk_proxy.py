#!/usr/bin/python3
"""A proxy on 127.0.0.1 that answers as other CalDAV servers do.

    quirk_proxy.py UPSTREAM_PORT

It forwards every request to the server on 127.0.0.1:UPSTREAM_PORT and plays
the quirks it is told to play on the way. It prints the port it listens on,
then reads commands from its standard input, one JSON object a line, and
answers each with one JSON line:

    {"play": KIND, "method": "PUT", "path": REGEX, "times": 1, ...}
        play KIND for the requests of that method whose path the regular
        expression finds (and whose body "body", another one, finds, if
        given); "times": 0 plays it on every one of them
    {"random": {"fraction": 0.05, "seed": 7, "kinds": [{"play": KIND, ...}]}}
        play one of the kinds, picked from the seed, on that fraction of all
        requests
    {"log": true}   the requests so far: method, path, status, quirk, the time
                    they came (seconds since the epoch)
    {"clear": true} no quirks anymore, an empty log

Kinds, with their own fields:
    answer     answer "status" with "body" and "headers" without forwarding
    no-etag    forward, and answer without the ETag header; "rewrite":
               [OLD, NEW] stores the object with that text replaced, as a
               server that rewrote it
    truncate   a sync-collection answer lists only its first "keep" members,
               then 507 for the collection and a token to continue with
    gone-as    members reported gone carry "status" instead of 404
    reset      forward, send the first "part" (0 to 1) of the answer's bytes,
               its head included, then reset the connection
    slow       forward, send the first "part" of the answer's bytes, then
               wait "seconds" before the rest
"""
import http.client
import http.server
import json
import random
import re
import socket
import struct
import sys
import threading
import time
import xml.etree.ElementTree as ET

DAV = "DAV:"
ET.register_namespace("D", DAV)
ET.register_namespace("C", "urn:ietf:params:xml:ns:caldav")
ET.register_namespace("CS", "http://calendarserver.org/ns/")

HOP_HEADERS = {"connection", "keep-alive", "transfer-encoding", "content-length"}
# Answers come back as plain text, so that the quirks can change them.
NOT_FORWARDED = HOP_HEADERS | {"accept-encoding"}


class Quirks:
    """The rules, the random picks and the log, shared by every connection."""

    def __init__(self):
        self.lock = threading.Lock()
        self.rules = []
        self.chance = None
        self.log = []
        # Tokens made up for truncated answers: each stands for the token the
        # client asked with, and continues from there.
        self.continuations = {}

    def command(self, line):
        order = json.loads(line)
        with self.lock:
            if "play" in order:
                # How many more it plays; None: every time.
                order["left"] = order.get("times", 1) or None
                self.rules.append(order)
            elif "random" in order:
                rule = order["random"]
                self.chance = (rule["fraction"], random.Random(rule["seed"]), rule["kinds"])
            elif "log" in order:
                return {"log": list(self.log)}
            elif "clear" in order:
                self.rules, self.chance, self.log = [], None, []
        return {"ok": True}

    def pick(self, method, path, body):
        text = body.decode("utf-8", "replace")
        with self.lock:
            for rule in self.rules:
                if rule.get("method", method) != method or rule["left"] == 0:
                    continue
                if not re.search(rule.get("path", ""), path):
                    continue
                if not re.search(rule.get("body", ""), text):
                    continue
                if rule["left"] is not None:
                    rule["left"] -= 1
                return rule
            if self.chance:
                fraction, dice, kinds = self.chance
                if dice.random() < fraction:
                    return dice.choice(kinds)
        return None

    def give_back(self, rule):
        with self.lock:
            if rule.get("left") is not None:
                rule["left"] += 1

    def record(self, method, path, status, rule, arrived):
        with self.lock:
            self.log.append({"method": method, "path": path, "status": status,
                             "quirk": rule["play"] if rule else "", "at": arrived})

    def continuation(self, token):
        with self.lock:
            made = f"http://127.0.0.1/quirk-proxy/continue/{len(self.continuations) + 1}/"
            self.continuations[made] = token
            return made

    def original_token(self, body):
        """The body with a made-up token replaced by the one it stands for."""
        with self.lock:
            for made, token in self.continuations.items():
                if made.encode() in body:
                    return body.replace(made.encode(), token.encode())
        return body


QUIRKS = Quirks()


def truncated(body, path, keep, asked):
    """The answer with its first `keep` members, 507 for the collection and a
    token that continues from the one the client asked with."""
    root = ET.fromstring(body)
    for response in root.findall(f"{{{DAV}}}response")[keep:]:
        root.remove(response)
    for token in root.findall(f"{{{DAV}}}sync-token"):
        root.remove(token)
    over = ET.SubElement(root, f"{{{DAV}}}response")
    ET.SubElement(over, f"{{{DAV}}}href").text = path
    ET.SubElement(over, f"{{{DAV}}}status").text = "HTTP/1.1 507 Insufficient Storage"
    error = ET.SubElement(over, f"{{{DAV}}}error")
    ET.SubElement(error, f"{{{DAV}}}number-of-matches-within-limits")
    ET.SubElement(root, f"{{{DAV}}}sync-token").text = QUIRKS.continuation(asked)
    return ET.tostring(root, encoding="utf-8", xml_declaration=True)


def asked_token(body):
    """The sync-token a sync-collection request asks with; None for others."""
    try:
        root = ET.fromstring(body)
    except ET.ParseError:
        return None
    if root.tag != f"{{{DAV}}}sync-collection":
        return None
    token = root.find(f"{{{DAV}}}sync-token")
    return (token.text or "") if token is not None else ""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    upstream_port = 0

    def log_message(self, *args):
        pass

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.forward
        raise AttributeError(name)

    def forward(self):
        arrived = time.time()
        length = int(self.headers.get("Content-Length") or 0)
        body = QUIRKS.original_token(self.rfile.read(length))
        rule = QUIRKS.pick(self.command, self.path, body)
        kind = rule["play"] if rule else ""
        if kind == "answer":
            QUIRKS.record(self.command, self.path, rule["status"], rule, arrived)
            return self.answer(rule["status"], rule.get("headers", {}),
                               rule.get("body", "").encode())
        if kind == "no-etag" and "rewrite" in rule:
            old, new = rule["rewrite"]
            body = body.replace(old.encode(), new.encode())
        status, headers, answer = self.upstream(body)
        if kind == "no-etag":
            headers = [(name, value) for name, value in headers if name.lower() != "etag"]
        elif kind == "truncate":
            asked = asked_token(body)
            if status == 207 and asked is not None:
                answer = truncated(answer, self.path, rule.get("keep", 1), asked)
            else:
                QUIRKS.give_back(rule)  # a refused token: the next answer
                rule = None
        elif kind == "gone-as":
            answer = answer.replace(b"HTTP/1.1 404 Not Found", rule["status"].encode())
        QUIRKS.record(self.command, self.path, status, rule, arrived)
        if rule and kind in ("reset", "slow"):
            return self.answer_in_parts(status, headers, answer, rule)
        self.answer(status, dict(headers), answer)

    def upstream(self, body):
        connection = http.client.HTTPConnection("127.0.0.1", self.upstream_port, timeout=60)
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in NOT_FORWARDED}
        connection.request(self.command, self.path, body=body, headers=headers)
        reply = connection.getresponse()
        answer = reply.read()
        connection.close()
        return reply.status, [(n, v) for n, v in reply.getheaders()
                              if n.lower() not in HOP_HEADERS], answer

    def head(self, status, headers, length):
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def answer(self, status, headers, body):
        self.head(status, headers, len(body))
        self.wfile.write(body)
        self.wfile.flush()

    def answer_in_parts(self, status, headers, body, rule):
        """Sends the first `part` of the answer's bytes, its head included,
        then resets the connection or waits before the rest."""
        reason = self.responses.get(status, ("",))[0]
        head = f"HTTP/1.1 {status} {reason}\r\n"
        for name, value in list(headers) + [("Content-Length", str(len(body)))]:
            head += f"{name}: {value}\r\n"
        whole = head.encode("latin-1") + b"\r\n" + body
        cut = int(len(whole) * float(rule.get("part", 0.5)))
        self.wfile.write(whole[:cut])
        self.wfile.flush()
        if rule["play"] == "reset":
            # A linger of no time makes the close a reset.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
            return
        time.sleep(float(rule.get("seconds", 5)))
        try:
            self.wfile.write(whole[cut:])
            self.wfile.flush()
        except OSError:
            self.close_connection = True  # the client gave up meanwhile


def main():
    Handler.upstream_port = int(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({"port": server.server_address[1]}), flush=True)
    for line in sys.stdin:
        if line.strip():
            print(json.dumps(QUIRKS.command(line)), flush=True)
    server.shutdown()


if __name__ == "__main__":
    main()
