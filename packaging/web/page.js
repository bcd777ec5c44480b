// The page around the program: its dialogs, canvas, buttons, file choosers,
// the maps it computes and its messages. Loaded before lumivane.js, which
// takes the Module set up here.
"use strict";

const mapSide = 256;
const sixMapNames = ["left", "front", "right", "back", "top", "down"];
const useOf = { model: 0, panorama: 1, cube: 2, faces: 3 };

function logLine(text, isError) {
  const log = document.getElementById("log");
  const line = document.createElement("div");
  line.textContent = text;
  if (isError) line.className = "error";
  log.appendChild(line);
  log.scrollTop = log.scrollHeight;
  page.lines.push(text);
}

// The program's arguments: PNG copies of the maps it computes (downloaded
// from here), and what the address adds: ?threads=N (the ray cast's
// threads) and ?arg=... (one program argument each).
function programArguments() {
  const query = new URLSearchParams(location.search);
  const args = ["--png"];
  if (query.has("threads")) args.push("--threads", query.get("threads"));
  for (const arg of query.getAll("arg")) args.push(arg);
  return args;
}

const page = {
  frames: 0,        // frames the program has shown
  lines: [],        // every line of the log
  dialogs: [],      // every dialog shown: {caption, text, answer}
  ended: null,      // the exit status once the program has ended
  opened: 0,        // files handed over

  // A message box of the program: resolves with its answer (6 Yes, 7 No, 1 OK).
  dialog(text, caption, yesNo, icon) {
    const dialog = document.getElementById("dialog");
    document.getElementById("dialog-caption").textContent = caption;
    document.getElementById("dialog-text").textContent = text;
    document.getElementById("dialog-yes").hidden = !yesNo;
    document.getElementById("dialog-no").hidden = !yesNo;
    document.getElementById("dialog-ok").hidden = yesNo;
    const record = { caption, text, yesNo, icon, answer: null };
    page.dialogs.push(record);
    return new Promise(resolve => {
      dialog.onclose = () => {
        // Escape (the dialog's cancel) answers No, as on the desktop.
        const value = dialog.returnValue;
        const answer = yesNo ? (value === "yes" ? 6 : 7) : 1;
        record.answer = answer;
        dialog.returnValue = "";
        resolve(answer);
        const canvas = document.getElementById("canvas");
        if (canvas) canvas.focus({ preventScroll: true });
      };
      dialog.showModal();
      document.getElementById(yesNo ? "dialog-yes" : "dialog-ok").focus();
    });
  },

  // A new window: a fresh canvas of that size in place of the old one.
  freshCanvas(width, height, title) {
    const old = document.getElementById("canvas");
    const canvas = old.cloneNode(false);
    canvas.width = width;
    canvas.height = height;
    canvas.oncontextmenu = event => event.preventDefault();
    canvas.ondragover = event => event.preventDefault();
    canvas.ondrop = dropFiles;
    old.replaceWith(canvas);
    Module.canvas = canvas;
    page.title(title);
  },

  title(text) { document.getElementById("title").textContent = text; },

  pointerShown(shown) {
    document.getElementById("pointer-hint").hidden = shown;
  },

  fullscreen(on) {
    if (on) {
      const request = Module.canvas.requestFullscreen();
      if (request) request.catch(error => logLine("lumivane: fullscreen refused: " + error.message, true));
    } else if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    }
  },
};

function ended(status) {
  if (page.ended !== null) return;
  page.ended = status;
  logLine("Lumivane has ended (status " + status + "). Reload the page to start it again.", status !== 0);
  page.title("Ended");
}

var Module = {
  arguments: programArguments(),
  canvas: document.getElementById("canvas"),
  print: text => logLine(text, false),
  printErr: text => logLine(text, true),
  lumivanePage: page,
  onExit: status => ended(status),
  // main() waits for the browser (ASYNCIFY) and so returns long after the
  // runtime called it: its status arrives when the last wait is done.
  postRun: [() => {
    if (typeof Asyncify !== "undefined" && Asyncify.currData) Asyncify.whenDone().then(ended);
  }],
  onAbort: what => {
    page.ended = -1;
    logLine("Lumivane stopped: " + what, true);
  },
};

// The buttons: a tap presses and releases the key, a hold keeps it down
// while the button is pressed.
function key(code, down) { if (Module._lumivaneKey) Module._lumivaneKey(code, down ? 1 : 0); }
for (const button of document.querySelectorAll("button[data-tap]")) {
  button.addEventListener("click", () => {
    const code = Number(button.dataset.tap);
    key(code, true);
    key(code, false);
  });
}
// After a button the keys go to the picture again.
for (const button of document.querySelectorAll("#controls button")) {
  button.addEventListener("click", () => { if (Module.canvas) Module.canvas.focus({ preventScroll: true }); });
}
for (const button of document.querySelectorAll("button[data-hold]")) {
  const code = Number(button.dataset.hold);
  button.addEventListener("pointerdown", () => key(code, true));
  for (const end of ["pointerup", "pointerleave"]) button.addEventListener(end, () => key(code, false));
}

// Hands a file in the memory file system to the program. (Not through
// ccall: while main waits for the browser, ccall would take over the
// promise that tells when main ends.)
function openFile(use, path) {
  const name = Module.allocateUTF8(path);
  Module._lumivaneOpenFile(use, name);
  Module._free(name);
}

// Files the user gives: written into the memory file system, each in a
// folder of its own, and handed to the program, which builds its scene anew.
async function handOver(use, files) {
  if (!files.length) return;
  const folder = "/user/" + (++page.opened);
  FS.mkdirTree(folder);
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    FS.writeFile(folder + "/" + file.name.replace(/[\/\\]/g, "_"), bytes);
  }
  const path = use === useOf.faces ? folder : folder + "/" + files[0].name.replace(/[\/\\]/g, "_");
  logLine("Opening " + path);
  openFile(use, path);
}

function chooser(id, use) {
  const input = document.getElementById(id);
  input.addEventListener("change", () => {
    handOver(use, Array.from(input.files)).catch(error => logLine("lumivane: " + error.message, true));
    input.value = "";
  });
}
chooser("load-model", useOf.model);
chooser("load-panorama", useOf.panorama);
chooser("load-cube", useOf.cube);
chooser("load-faces", useOf.faces);

// A dropped model is the model, a dropped picture the panorama (as a file
// dropped onto the desktop program).
function dropFiles(event) {
  event.preventDefault();
  const files = Array.from(event.dataTransfer.files);
  if (!files.length) return;
  const model = /\.(3ds|dxf)$/i.test(files[0].name);
  handOver(model ? useOf.model : useOf.panorama, files.slice(0, 1)).catch(error => logLine(error.message, true));
}

// The computed maps, shown as they are written (the raw files the program
// saves, top row first).
const mapCanvases = {};
const mapTimes = {};
function showMap(name) {
  let canvas = mapCanvases[name];
  if (!canvas) {
    canvas = document.createElement("canvas");
    canvas.width = canvas.height = mapSide;
    canvas.title = name;
    document.getElementById("maps").appendChild(canvas);
    mapCanvases[name] = canvas;
  }
  const raw = FS.readFile("/" + name + ".raw");
  if (raw.length !== mapSide * mapSide * 3) return;
  const context = canvas.getContext("2d");
  const image = context.createImageData(mapSide, mapSide);
  for (let i = 0, j = 0; i < raw.length; i += 3, j += 4) {
    image.data[j] = raw[i];
    image.data[j + 1] = raw[i + 1];
    image.data[j + 2] = raw[i + 2];
    image.data[j + 3] = 255;
  }
  context.putImageData(image, 0, 0);
}
function watchMaps() {
  if (typeof FS === "undefined" || page.ended !== null) return;
  for (const name of ["spheremap"].concat(sixMapNames.map(side => "spheremap_" + side))) {
    try {
      const time = FS.stat("/" + name + ".raw").mtime.getTime();
      if (mapTimes[name] !== time) {
        mapTimes[name] = time;
        showMap(name);
      }
    } catch (error) {
      // not computed yet
    }
  }
}
setInterval(watchMaps, 250);

// Downloads the PNG files the program wrote beside its raw maps.
function download(names) {
  let any = false;
  for (const name of names) {
    let bytes;
    try {
      bytes = FS.readFile("/" + name + ".png");
    } catch (error) {
      continue;
    }
    any = true;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
    link.download = name + ".png";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  if (!any) logLine("No map to download yet: compute it first (U for the single map, I for the six).", true);
}
document.getElementById("download-single").addEventListener("click", () => download(["spheremap"]));
document.getElementById("download-six").addEventListener("click",
  () => download(sixMapNames.map(side => "spheremap_" + side)));

if (!crossOriginIsolated) {
  logLine("This page needs the headers Cross-Origin-Opener-Policy: same-origin and " +
          "Cross-Origin-Embedder-Policy: require-corp for its threads; the server did not send them.", true);
}
