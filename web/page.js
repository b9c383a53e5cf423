// The page's PC: DOSBox in WebAssembly (the npm package emulators), with
// QUORVEL.EXE and ZOVEZ.EXE in C:\QUORVEL, its clock on today's day and
// month in 1998. Its frames are drawn on the canvas, the browser's keys go
// to it, and its text screen (B800:0000) can be read back as text.
"use strict";

(function () {
  // Everything the emulator loads comes from this site: emulators/ beside
  // the page (its default is a CDN).
  emulators.pathPrefix = new URL("emulators/", document.baseURI).href;

  // Code page 437, 80h to FFh, for reading the text screen.
  const CP437_HIGH =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

  // The emulator's key codes (those of GLFW).
  const KEY = { shift: 340, ctrl: 341, alt: 342, enter: 257, backspace: 259 };
  const CODE_KEYS = {
    Enter: 257, NumpadEnter: 335, Backspace: 259, Escape: 256, Tab: 258, Space: 32,
    ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265, Insert: 260, Delete: 261,
    Home: 268, End: 269, PageUp: 266, PageDown: 267, CapsLock: 280, ScrollLock: 281,
    NumLock: 282, Pause: 284, ControlLeft: 341, ControlRight: 345, AltLeft: 342, AltRight: 346,
  };
  for (let i = 1; i <= 12; i++) CODE_KEYS["F" + i] = 289 + i;
  // A character typed, as the keys of a US keyboard that give it.
  const US_PLAIN = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ";
  const US_SHIFT = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>? ";
  const US_CODES = [96, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 45, 61, 81, 87, 69, 82, 84, 89, 85, 73,
                    79, 80, 91, 93, 92, 65, 83, 68, 70, 71, 72, 74, 75, 76, 59, 39, 90, 88, 67, 86,
                    66, 78, 77, 44, 46, 47, 32];
  function charKeys(ch) {
    let i = US_PLAIN.indexOf(ch);
    if (i >= 0) return [US_CODES[i]];
    i = US_SHIFT.indexOf(ch);
    if (i >= 0) return [KEY.shift, US_CODES[i]];
    return null;
  }

  // start({dosboxX, conf, files, canvas}): a PC in this page's thread
  // (so that its memory can be read), with the dosbox.conf CONF and FILES
  // ({path: Uint8Array}) under the folder its autoexec mounts as C:.
  async function start(options) {
    const init = [{ dosboxConf: options.conf, jsdosConf: { version: emulators.version } }];
    for (const [path, contents] of Object.entries(options.files || {})) init.push({ path, contents });
    const ci = await (options.dosboxX ? emulators.dosboxXDirect(init) : emulators.dosboxDirect(init));
    if (options.canvas) draw(ci, options.canvas);
    return ci;
  }

  function draw(ci, canvas) {
    const context = canvas.getContext("2d");
    let image = null;
    const size = (w, h) => {
      if (!w || !h) return;
      canvas.width = w;
      canvas.height = h;
      canvas.style.width = 2 * w + "px";
      image = context.createImageData(w, h);
    };
    size(ci.width(), ci.height());
    ci.events().onFrameSize(size);
    ci.events().onFrame((rgb, rgba) => {
      if (!image) return;
      const out = image.data;
      if (rgba) {
        out.set(rgba.subarray(0, out.length));
      } else if (rgb) {
        for (let i = 0, j = 0; j < out.length && i + 2 < rgb.length; i += 3, j += 4) {
          out[j] = rgb[i];
          out[j + 1] = rgb[i + 1];
          out[j + 2] = rgb[i + 2];
          out[j + 3] = 255;
        }
      }
      context.putImageData(image, 0, 0);
    });
  }

  // The 80 x 25 text screen at B800:0000, as 25 strings.
  function screenText(ci) {
    const m = ci.transport.module;
    if (!m.HEAPU16 || m.HEAPU16.buffer !== m.HEAPU8.buffer) m.HEAPU16 = new Uint16Array(m.HEAPU8.buffer);
    if (!m.HEAPU32 || m.HEAPU32.buffer !== m.HEAPU8.buffer) m.HEAPU32 = new Uint32Array(m.HEAPU8.buffer);
    m._dumpMemory(false);
    const cells = m.HEAPU8.subarray(m.memoryContents.memBase + 0xb8000);
    const rows = [];
    for (let r = 0; r < 25; r++) {
      let row = "";
      for (let c = 0; c < 80; c++) {
        const b = cells[2 * (80 * r + c)];
        row += b >= 0x80 ? CP437_HIGH[b - 0x80] : b < 0x20 ? " " : String.fromCharCode(b);
      }
      rows.push(row.replace(/ +$/, ""));
    }
    return rows;
  }

  // Keys pressed and released one after the other, with time between them
  // so that each reaches the PC on its own.
  function typeKeys(ci, sequences) {
    let chain = Promise.resolve();
    for (const keys of sequences) {
      chain = chain.then(async () => {
        for (const k of keys) ci.sendKeyEvent(k, true);
        await sleep(40);
        for (const k of keys.slice().reverse()) ci.sendKeyEvent(k, false);
        await sleep(40);
      });
    }
    return chain;
  }
  function typeText(ci, text) {
    return typeKeys(ci, [...text].map((ch) => (ch === "\r" || ch === "\n" ? [KEY.enter] : charKeys(ch)))
                                 .filter(Boolean));
  }
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // The browser's keys on an element, to the PC: a character as the US
  // keys that type it (the PC's keyboard), the other keys as they are.
  function forwardKeys(element, currentCi) {
    const held = new Map();
    element.addEventListener("keydown", (e) => {
      const ci = currentCi();
      if (!ci || e.metaKey) return;
      e.preventDefault();
      if (e.repeat && held.has(e.code)) {
        for (const k of held.get(e.code)) ci.sendKeyEvent(k, true);
        return;
      }
      let keys = null;
      if (e.key.length === 1 && !e.ctrlKey && !e.altKey) keys = charKeys(e.key);
      else if (CODE_KEYS[e.code]) keys = [CODE_KEYS[e.code]];
      else if (e.key.length === 1) keys = charKeys(e.key.toLowerCase());
      if (!keys) return;
      held.set(e.code, keys);
      for (const k of keys) ci.sendKeyEvent(k, true);
    });
    element.addEventListener("keyup", (e) => {
      const ci = currentCi();
      const keys = held.get(e.code);
      if (!ci || !keys) return;
      e.preventDefault();
      held.delete(e.code);
      for (const k of keys.slice().reverse()) ci.sendKeyEvent(k, false);
    });
    element.addEventListener("blur", () => {
      const ci = currentCi();
      for (const keys of held.values()) for (const k of keys) ci && ci.sendKeyEvent(k, false);
      held.clear();
    });
  }

  window.QuorvelPC = { start, screenText, typeText, forwardKeys, charKeys };

  // ---- the page ----------------------------------------------------------

  const canvas = document.getElementById("ecran");
  if (!canvas) return;
  const status = document.getElementById("etat");
  const programs = {};
  let ci = null;
  let starting = null;

  const two = (n) => String(n).padStart(2, "0");
  // The dosbox.conf of a start of the PC: its clock on today's day and
  // month in 1998, then PROGRAM in C:\QUORVEL.
  function dosboxConf(program, today) {
    return [
      "[sdl]", "autolock=false", "", "[dosbox]", "machine=svga_s3", "memsize=16", "",
      "[cpu]", "core=auto", "cycles=auto", "", "[mixer]", "nosound=true", "",
      "[autoexec]", "@echo off", "mount c . >nul", "c:",
      "date " + two(today.getMonth() + 1) + "-" + two(today.getDate()) + "-1998",
      "cd \\QUORVEL", "cls", program, "",
    ].join("\r\n");
  }

  async function load(name) {
    if (!programs[name]) {
      const answer = await fetch("dos/" + name);
      if (!answer.ok) throw new Error(name + " : " + answer.status);
      programs[name] = new Uint8Array(await answer.arrayBuffer());
    }
    return programs[name];
  }

  // The date of the PC's clock: ?date=MM-JJ chooses the day and month.
  function today() {
    const chosen = /^(\d\d)-(\d\d)$/.exec(new URLSearchParams(location.search).get("date") || "");
    return chosen ? new Date(2000, Number(chosen[1]) - 1, Number(chosen[2])) : new Date();
  }

  // Starts the PC again with PROGRAM, keeping the year file of the one
  // before when KEEP_YEAR.
  async function boot(program, keepYear) {
    if (starting) return starting;
    starting = (async () => {
      status.textContent = "Démarrage du PC émulé…";
      const files = {
        "QUORVEL/QUORVEL.EXE": await load("QUORVEL.EXE"),
        "QUORVEL/ZOVEZ.EXE": await load("ZOVEZ.EXE"),
      };
      const old = ci;
      ci = null;
      if (old) {
        if (keepYear) {
          const year = await yearFile(old);
          if (year) files["QUORVEL/ZOVEZ.TXT"] = year;
        }
        await old.exit();
      }
      ci = await start({ conf: dosboxConf(program, today()), files, canvas });
      window.QuorvelPage.ci = ci;
      status.textContent = program === "ZOVEZ"
        ? "PC démarré, ZOVEZ lancé : cliquez sur l'écran pour lui donner le clavier."
        : "PC démarré de nouveau : QUORVEL a pris l'année dans le fichier ZOVEZ.TXT.";
      canvas.focus();
    })();
    try {
      await starting;
    } catch (e) {
      status.textContent = "Le PC émulé n'a pas pu démarrer : " + e.message;
      throw e;
    } finally {
      starting = null;
    }
  }

  // C:\QUORVEL\ZOVEZ.TXT of the PC, or null when there is none (the file
  // system is asked for its tree first: reading a missing file never ends).
  async function yearFile(pc) {
    const tree = await pc.fsTree();
    const folder = (tree.nodes || []).find((n) => n.name.toUpperCase() === "QUORVEL");
    const file = folder && (folder.nodes || []).find((n) => n.name.toUpperCase() === "ZOVEZ.TXT");
    return file ? pc.fsReadFile(folder.name + "/" + file.name) : null;
  }

  window.QuorvelPage = { ci: null, boot, yearFile, screen: () => ci && screenText(ci) };

  forwardKeys(canvas, () => ci);
  canvas.addEventListener("click", () => canvas.focus());
  document.getElementById("recommencer").addEventListener("click", () => boot("ZOVEZ", false));
  document.getElementById("quorvel-seul").addEventListener("click", () => boot("QUORVEL", true));
  // The field under the screen: what a phone's keyboard types there goes
  // to the PC, Enter (the button or the keyboard's own) too.
  const field = document.getElementById("clavier");
  let typing = Promise.resolve();
  field.addEventListener("input", () => {
    const text = field.value;
    field.value = "";
    if (ci) typing = typing.then(() => typeText(ci, text));
  });
  // an empty field has nothing to erase: its Backspace goes to the PC
  field.addEventListener("keydown", (e) => {
    if (e.key === "Backspace" && field.value === "" && ci) {
      e.preventDefault();
      const pc = ci;
      typing = typing.then(() => typeKeys(pc, [[KEY.backspace]]));
    }
  });
  document.getElementById("saisie").addEventListener("submit", (e) => {
    e.preventDefault();
    const text = field.value;
    field.value = "";
    if (ci) typing = typing.then(() => typeText(ci, text + "\r"));
  });
  boot("ZOVEZ", false);
})();
