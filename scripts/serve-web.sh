#!/bin/bash
# Serves the web build (build-web/site, made by scripts/build-web.sh) on
# 127.0.0.1 with the two headers its threads need (SharedArrayBuffer):
# Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
# require-corp. Usage: scripts/serve-web.sh [PORT] (8000; 0 picks a free
# port). Prints "serving http://127.0.0.1:PORT/" once it listens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site="$root/build-web/site"
[ -f "$site/index.html" ] || { echo "serve-web: no $site/index.html; run scripts/build-web.sh first" >&2; exit 1; }
exec python3 - "$site" "${1:-8000}" <<'PYTHON'
import functools, http.server, sys

class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass

handler = functools.partial(IsolatedHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler)
print("serving http://127.0.0.1:%d/" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
