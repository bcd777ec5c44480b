"""The web build in a real headless Chromium: the page starts the program,
the start-up question is answered on the page, the environment and the
mirrored torus are drawn as the desktop build draws them, keys reach the
program, U computes the single map, whose PNG downloads equal to the
desktop's --capture single --format png, a refused model is told and the
scene comes back, a good one is shown, and Esc ends the program.

Usage: web_test.py SITE_URL DESKTOP_LUMIVANE DATA_FOLDER WORK_FOLDER
Pictures that differ are written into WORK_FOLDER beside their references.
"""
import base64
import os
import struct
import subprocess
import sys
import time
import zlib

import browser

width, height = 800, 600
# A frame matches the desktop's when its mean difference is at most this many
# levels (of 255, over every channel) and at most this share of its pixels
# differ by more than `pixel_off` levels in some channel. The status line's
# frame rate differs between any two runs; the rest is the GL layer's own
# rounding against Mesa's.
mean_tolerance = 1.0
share_tolerance = 0.005
pixel_off = 24

# Virtual-key codes, the DOM's key names and codes.
keys = {
    "R": (0x52, "r", "KeyR"), "F1": (0x70, "F1", "F1"),
    "U": (0x55, "u", "KeyU"), "1": (0x31, "1", "Digit1"), "SPACE": (0x20, " ", "Space"),
    "ESC": (0x1B, "Escape", "Escape"),
}


def png_pixels(path):
    """The RGB rows of an 8-bit RGB or RGBA, non-interlaced PNG file, top first."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG file"
    position, chunks, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        position += 12 + length
    columns, rows, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout in " + path
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = columns * channels
    out, previous = bytearray(), bytearray(stride)
    for row in range(rows):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        out += line if channels == 3 else bytes(b for i, b in enumerate(line) if i % 4 != 3)
    return columns, rows, bytes(out)


def difference(got, wanted):
    """Mean difference in levels over every channel, and the share of pixels
    off by more than pixel_off in some channel."""
    total, off = 0, 0
    for i in range(0, len(wanted), 3):
        a, b, c = abs(got[i] - wanted[i]), abs(got[i + 1] - wanted[i + 1]), abs(got[i + 2] - wanted[i + 2])
        total += a + b + c
        if max(a, b, c) > pixel_off:
            off += 1
    return total / len(wanted), off / (len(wanted) // 3)


def write_ppm(path, pixels):
    with open(path, "wb") as file:
        file.write(b"P6 %d %d 255\n" % (width, height) + pixels)


def desktop_pictures(lumivane, data, work):
    """The desktop build's frames for the key script the page gets: the start
    view with the object stopped and turned back (A and D held, then R), and
    the same after Space (the sphere) and 1 (object-linear)."""
    folder = os.path.join(work, "desktop")
    os.makedirs(folder, exist_ok=True)
    if not os.path.exists(os.path.join(folder, "data")):
        os.symlink(data, os.path.join(folder, "data"))
    script = "2-3:A 2-3:D 5:R 12:F 14:SPACE 15:1 22:F 24:ESC"
    subprocess.run([lumivane, "--headless", "--keys", script], cwd=folder, check=True, timeout=120,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pictures = []
    for name in ("screen00.raw", "screen01.raw"):
        with open(os.path.join(folder, name), "rb") as file:
            pictures.append(file.read())
        assert len(pictures[-1]) == width * height * 3, name + " is not an 800 x 600 grab"
    subprocess.run([lumivane, "--capture", "single", "--format", "png", "--out", folder], cwd=folder, check=True,
                   timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return pictures, os.path.join(folder, "spheremap.png")


def canvas_pixels(page):
    """The canvas as RGB rows, top first."""
    encoded = page.evaluate("""(() => {
        const copy = document.createElement('canvas');
        copy.width = Module.canvas.width; copy.height = Module.canvas.height;
        const context = copy.getContext('2d');
        context.drawImage(Module.canvas, 0, 0);
        const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
        let text = '';
        for (let i = 0; i < rgba.length; i += 4)
            text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
        return btoa(text);
    })()""")
    return base64.b64decode(encoded)


def frames(page):
    return page.evaluate("Module.lumivanePage.frames")


def wait_frames(page, count):
    start = frames(page)
    page.wait_for("Module.lumivanePage.frames >= %d" % (start + count), 30, "%d more frames" % count)


def tap(page, name):
    code, key_name, dom_code = keys[name]
    page.tap(code, key_name, dom_code)


def hand_over(page, name, bytes_expression):
    """A model written into the memory file system and handed to the
    program, as the page's file chooser does."""
    page.evaluate("FS.mkdirTree('/user/bad'); FS.writeFile('/user/bad/%s', %s); "
                  "openFile(0, '/user/bad/%s')"
                  % (name, bytes_expression, name))


def compare(what, got, wanted, work):
    mean, share = difference(got, wanted)
    print("web-test: %s: mean difference %.2f levels, %.2f%% of pixels off by more than %d" %
          (what, mean, 100 * share, pixel_off))
    if mean > mean_tolerance or share > share_tolerance:
        write_ppm(os.path.join(work, what + "-web.ppm"), got)
        write_ppm(os.path.join(work, what + "-desktop.ppm"), wanted)
        raise AssertionError("%s differs from the desktop's (tolerance: mean %.1f, share %.1f%%); both are in %s" %
                             (what, mean_tolerance, 100 * share_tolerance, work))


def run(site, lumivane, data, work):
    references, desktop_map = desktop_pictures(lumivane, data, work)
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads, exist_ok=True)
    page = browser.Browser(browser.find_chromium(os.environ.get("LUMIVANE_CHROMIUM")))
    try:
        page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        page.open(site)
        # The start-up question, on the page with the program's own words.
        page.wait_for("typeof Module !== 'undefined' && Module.lumivanePage.dialogs.length > 0", 60,
                      "the start-up question")
        question = page.evaluate("Module.lumivanePage.dialogs[0]")
        assert question["caption"] == "Start FullScreen?" and question["text"] == \
            "Would You Like To Run In Fullscreen Mode?", "unexpected question %r" % question
        assert page.evaluate("crossOriginIsolated"), "the page is not cross-origin isolated"
        page.evaluate("document.getElementById('dialog-no').click()")
        page.wait_for("Module.lumivanePage.frames >= 3", 60, "the first frames")
        page.evaluate("Module.canvas.focus()")
        # The object stopped and turned back, as the desktop's script does.
        # A and D go down and up together (the page's own key path, in one
        # task): one of them alone for a frame would turn the object again.
        page.evaluate("Module._lumivaneKey(0x41, 1); Module._lumivaneKey(0x44, 1)")
        wait_frames(page, 2)
        page.evaluate("Module._lumivaneKey(0x41, 0); Module._lumivaneKey(0x44, 0)")
        wait_frames(page, 1)
        tap(page, "R")
        wait_frames(page, 6)
        compare("start", canvas_pixels(page), references[0], work)
        tap(page, "SPACE")
        wait_frames(page, 1)
        tap(page, "1")
        wait_frames(page, 6)
        compare("sphere-object-linear", canvas_pixels(page), references[1], work)

        # U: the single map, ray cast, then its PNG through the page's link.
        tap(page, "U")
        page.wait_for("(() => { try { FS.stat('/spheremap.png'); return true; } catch (e) { return false; } })()",
                      60, "the single map")
        page.evaluate("document.getElementById('download-single').click()")
        downloaded = os.path.join(downloads, "spheremap.png")
        deadline = time.time() + 30
        while not os.path.exists(downloaded) and time.time() < deadline:
            time.sleep(0.1)
        assert os.path.exists(downloaded), "the map did not download"
        got = png_pixels(downloaded)
        wanted = png_pixels(desktop_map)
        assert got[:2] == wanted[:2] == (256, 256), "the maps are %r and %r" % (got[:2], wanted[:2])
        if got[2] != wanted[2]:
            mean, share = difference(got[2], wanted[2])
            raise AssertionError("the downloaded map differs from the desktop's: mean %.3f levels, %.2f%% of texels"
                                 % (mean, 100 * share))
        print("web-test: the downloaded map equals the desktop's --capture single --format png")

        # Files handed over by the page: one the reader refuses gets the
        # program's box and the scene before comes back; a good one is shown.
        hand_over(page, "bad.3ds", "new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8])")
        page.wait_for("Module.lumivanePage.dialogs.length === 2", 30, "the refused model's box")
        box = page.evaluate("Module.lumivanePage.dialogs[1]")
        assert box["text"] == "Unable to load PRIMARY chuck from file: /user/bad/bad.3ds!", "unexpected box %r" % box
        page.evaluate("document.getElementById('dialog-ok').click()")
        page.wait_for("Module.lumivanePage.dialogs.length === 3", 30, "the scene's box")
        box = page.evaluate("Module.lumivanePage.dialogs[2]")
        assert (box["caption"], box["text"]) == ("ERROR", "Chyba pri vytvarani sceny."), "unexpected box %r" % box
        page.evaluate("document.getElementById('dialog-ok').click()")
        wait_frames(page, 3)
        hand_over(page, "ico.dxf", "FS.readFile('/data/Icosahedron_20.dxf')")
        wait_frames(page, 3)
        assert page.evaluate("Module.lumivanePage.dialogs.length") == 3, "the good model got a box"
        print("web-test: a refused model was told and the scene came back; a good model was shown")

        # The camera's pointer: a click captures it (pointer lock) and its
        # motion turns the camera; the browser's Esc gives it back and only
        # that; F1 goes fullscreen and back.
        page.evaluate("Module.canvas.focus()")
        box = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(); return [r.x, r.y]; })()")
        page.click(box[0] + 400, box[1] + 300)
        page.wait_for("document.pointerLockElement === Module.canvas", 10, "the pointer lock")
        before = canvas_pixels(page)
        page.call("Input.dispatchMouseEvent", type="mouseMoved", x=box[0] + 460, y=box[1] + 300)
        wait_frames(page, 3)
        turned, _ = difference(canvas_pixels(page), before)
        assert turned > 5, "the pointer's motion did not turn the camera (mean change %.2f levels)" % turned
        tap(page, "ESC")
        page.wait_for("document.pointerLockElement === null", 10, "the pointer's release")
        wait_frames(page, 3)
        assert page.evaluate("Module.lumivanePage.ended") is None, "the Esc that released the pointer ended the program"
        tap(page, "F1")
        page.wait_for("document.fullscreenElement === Module.canvas", 10, "fullscreen")
        wait_frames(page, 3)
        tap(page, "F1")
        page.wait_for("document.fullscreenElement === null", 10, "the window again")
        wait_frames(page, 3)
        print("web-test: pointer lock turns the camera, Esc releases it, F1 goes fullscreen and back")
        time.sleep(0.6)

        # Esc ends the program as on the desktop.
        page.evaluate("Module.canvas.focus()")
        tap(page, "ESC")
        page.wait_for("Module.lumivanePage.ended !== null", 30, "the program to end")
        status = page.evaluate("Module.lumivanePage.ended")
        assert status == 0, "the program ended with status %r" % status
        errors = page.evaluate("Module.lumivanePage.lines.filter(line => /abort|exception/i.test(line))")
        assert not errors, "the page logged: %r" % errors
    except Exception:
        try:
            page.screenshot(os.path.join(work, "failure.png"))
            lines = page.evaluate("typeof Module === 'undefined' ? [] : Module.lumivanePage.lines")
            print("web-test: the page's messages:\n  " + "\n  ".join(lines or []), file=sys.stderr)
        except Exception as error:
            print("web-test: no screenshot: %s" % error, file=sys.stderr)
        raise
    finally:
        page.close()


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    try:
        run(*sys.argv[1:])
    except AssertionError as error:
        print("web-test: FAILED: %s" % error, file=sys.stderr)
        sys.exit(1)
    print("web-test: 1 passed, 0 failed")
