"""Figures of the web build in headless Chromium on SwiftShader: frames per
second of the torus and of the teapot (sphere map, six maps, the default
view turning), and the time of the six ray-cast maps (I) with the ray cast
on one thread per core and on one thread (?threads=1), as the program logs
each map's time. A measurement, not a test: run it on a quiet machine.

Usage: web_figures.py SITE_URL [SECONDS]  (the site served by scripts/serve-web.sh)
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402


def start(page, url):
    page.open(url)
    page.wait_for("typeof Module !== 'undefined' && Module.lumivanePage.dialogs.length > 0", 60, "the question")
    page.evaluate("document.getElementById('dialog-no').click()")
    page.wait_for("Module.lumivanePage.frames >= 10", 60, "the first frames")
    page.evaluate("Module.canvas.focus()")


def frame_rate(page, seconds):
    first, began = page.evaluate("Module.lumivanePage.frames"), time.time()
    time.sleep(seconds)
    return (page.evaluate("Module.lumivanePage.frames") - first) / (time.time() - began)


def six_map_times(page, runs=3):
    """The program's own time for each of the six maps (it logs them to the
    hundredth of a second), and the wall time from I to the sixth map's line
    (the page's clock: the cast, the textures, the files and their PNG
    copies), for the best of `runs` runs."""
    best = None
    for _ in range(runs):
        before = len(page.evaluate("Module.lumivanePage.lines"))
        began = page.evaluate("performance.now()")
        page.tap(0x49, "i", "KeyI")
        page.wait_for("Module.lumivanePage.lines.slice(%d).some(l => /map 6 of 6/.test(l))" % before, 120,
                      "the six maps")
        wall = (page.evaluate("performance.now()") - began) / 1000
        lines = page.evaluate("Module.lumivanePage.lines")[before:]
        each = [float(m.group(1)) for m in (re.search(r"map \d of 6 .* computed in ([0-9.]+) s", l) for l in lines)
                if m]
        if best is None or wall < best[0]:
            best = (wall, each)
        time.sleep(0.5)
    return best


def main(url, seconds=10.0):
    page = browser.Browser(browser.find_chromium(os.environ.get("LUMIVANE_CHROMIUM")))
    try:
        start(page, url)
        print("torus: %.1f frames per second" % frame_rate(page, seconds))
        page.tap(0x20, " ", "Space")
        page.tap(0x20, " ", "Space")
        time.sleep(1)
        print("teapot: %.1f frames per second" % frame_rate(page, seconds))
        threads = page.evaluate("navigator.hardwareConcurrency")
        wall, each = six_map_times(page)
        print("six maps, ray cast on %d threads: %.3f s from I to the sixth map (the program's times: %s s)" %
              (threads, wall, " ".join("%.2f" % t for t in each)))
        start(page, url + ("&" if "?" in url else "?") + "threads=1")
        wall, each = six_map_times(page)
        print("six maps, ray cast on 1 thread: %.3f s from I to the sixth map (the program's times: %s s)" %
              (wall, " ".join("%.2f" % t for t in each)))
    finally:
        page.close()


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) == 3 else 10.0)
