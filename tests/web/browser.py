"""Headless Chromium driven over the DevTools protocol, for the web build's
test: starts the browser on a fresh profile, opens a page, evaluates script
in it, sends trusted key and mouse input, takes screenshots, and ends the
browser (and everything it started) when done."""
import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

import websocket


def find_chromium(setting=None):
    """The browser to drive: the setting (LUMIVANE_CHROMIUM), else chromium
    or chromium-browser on PATH."""
    for candidate in ([setting] if setting else []) + ["chromium", "chromium-browser"]:
        found = shutil.which(candidate)
        if found:
            return found
    raise RuntimeError("no chromium found: install Debian's chromium or set LUMIVANE_CHROMIUM")


class Browser:
    def __init__(self, chromium, width=1280, height=1000):
        self.profile = tempfile.mkdtemp(prefix="lumivane-chromium-")
        arguments = [
            chromium, "--headless=new", "--use-gl=angle", "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--no-default-browser-check", "--disable-extensions",
            "--autoplay-policy=no-user-gesture-required", "--window-size=%d,%d" % (width, height),
            "--user-data-dir=" + self.profile, "--remote-debugging-port=0", "about:blank",
        ]
        # Chromium's sandbox does not start as root; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.process = subprocess.Popen(arguments, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.socket = None
        self.next_id = 0
        self.events = []
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None or time.time() > deadline:
                raise RuntimeError("chromium did not start; its log: " + self.log_text())
            time.sleep(0.1)
        with open(port_file) as file:
            self.port = int(file.readline())
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=10))
        page = next(target for target in targets if target["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                                  suppress_origin=True)
        self.call("Page.enable")
        self.call("Runtime.enable")

    def log_text(self):
        self.log.flush()
        with open(os.path.join(self.profile, "chromium.log")) as file:
            return file.read()[-3000:]

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise, userGesture=True)
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: %s" % json.dumps(result["exceptionDetails"])[:800])
        return result["result"].get("value")

    def wait_for(self, expression, seconds, what):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.1)
        raise AssertionError("timed out after %g s waiting for %s" % (seconds, what))

    def open(self, url):
        self.call("Page.navigate", url=url)

    # Trusted input, as a user's: key codes are the desktop's virtual-key codes.
    def key(self, code, down, key_name="", dom_code=""):
        self.call("Input.dispatchKeyEvent", type="rawKeyDown" if down else "keyUp",
                  windowsVirtualKeyCode=code, nativeVirtualKeyCode=code, key=key_name, code=dom_code)

    def tap(self, code, key_name="", dom_code=""):
        self.key(code, True, key_name, dom_code)
        self.key(code, False, key_name, dom_code)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def close(self):
        try:
            if self.socket:
                self.socket.close()
        except Exception:
            pass
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait(timeout=10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
