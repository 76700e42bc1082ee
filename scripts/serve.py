#!/usr/bin/env python3
"""Serves the browser page that scripts/web.sh builds, on this machine.

    scripts/serve.py [DIR] [--port PORT] [--bind ADDRESS]

DIR is build-web/ by default, PORT 8000 (0: any free one) and ADDRESS
127.0.0.1. Every answer carries the headers Cross-Origin-Opener-Policy:
same-origin and Cross-Origin-Embedder-Policy: require-corp, which make the
page cross-origin isolated: only then does a browser give it the shared
memory that threads need, and the page loads its build with threads.
Browsers treat 127.0.0.1 and localhost as secure; served from another
machine the page needs HTTPS for that as well.
"""

import argparse
import functools
import http.server
import os
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def main():
    ap = argparse.ArgumentParser(description="Serve the cubic3d page with the headers "
                                 "that let it draw on several threads.")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("dir", nargs="?", default=os.path.join(here, "..", "build-web"),
                    help="the page's folder (default: build-web)")
    ap.add_argument("--port", type=int, default=8000, help="the port (default 8000; 0: any)")
    ap.add_argument("--bind", default="127.0.0.1", help="the address (default 127.0.0.1)")
    args = ap.parse_args()
    page = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(page, "index.html")):
        sys.exit(f"serve.py: {page} has no index.html (scripts/web.sh builds the page)")
    handler = functools.partial(IsolatedHandler, directory=page)
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    except OSError as e:
        sys.exit(f"serve.py: cannot serve on {args.bind}:{args.port}: {e.strerror}")
    host, port = server.server_address[:2]
    print(f"serving {page} at http://{host}:{port}/ (Ctrl+C ends)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
