#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 until Ctrl+C: the browser version, for
./build.sh web. With --check it only makes sure that the port can be served
on, and says in one line why not where it cannot.

    tools/serve-web.py PORT FOLDER [--check]
"""

import functools
import http.server
import sys


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    check = sys.argv[3:] == ["--check"]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    # The types that a browser insists on for WebAssembly and the manifest.
    handler.func.extensions_map.update({".wasm": "application/wasm", ".webmanifest": "application/manifest+json"})
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.exit(f"cannot serve on port {port} ({error.strerror}): name another with PORT, "
                 f"for example PORT={port + 1 if port < 65535 else 8080} ./build.sh web")
    with server:
        if check:
            return
        print(f"armsim in a browser: http://127.0.0.1:{port}/ (Ctrl+C stops the server)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
