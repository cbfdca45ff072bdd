#!/usr/bin/python3
"""The least a client can do to store objects: one connection, kept alive
where the server allows, one PUT per object, nothing else.

    bare_uploader.py CALENDAR_URL USER PASSWORD FILE...
Prints the milliseconds taken.
"""
import base64
import http.client
import sys
import time
import urllib.parse

url = urllib.parse.urlsplit(sys.argv[1])
auth = "Basic " + base64.b64encode(f"{sys.argv[2]}:{sys.argv[3]}".encode()).decode()
files = sys.argv[4:]
bodies = [(f.rsplit("/", 1)[-1], open(f, "rb").read()) for f in files]
connection = http.client.HTTPConnection(url.hostname, url.port)
start = time.monotonic()
for name, body in bodies:
    for attempt in range(2):
        try:
            connection.request("PUT", url.path + name, body,
                               {"Authorization": auth, "Content-Type": "text/calendar",
                                "If-None-Match": "*"})
            response = connection.getresponse()
            response.read()
            if response.will_close:
                connection.close()
            break
        except (http.client.HTTPException, ConnectionError):
            connection.close()
    if response.status not in (200, 201, 204):
        sys.exit(f"PUT {name}: {response.status}")
print(f"ms={int((time.monotonic() - start) * 1000)} objects={len(bodies)}")
