// The DOS programs on processors older than a 386 and on a 386, on the
// DOSBox-X of the emulators package (its core=normal emulates the processor
// that cputype names): QUORVEL.EXE, ZOVEZ.EXE and INSTALL.EXE each say
// that a 386 is needed, on one line, and end with exit code 255 on an 8086,
// an 80186 and a 286, and the prompt comes back; on a 386 and a 486 they
// run: INSTALL answers an unknown word with its usage, ZOVEZ takes the
// year from its input and has QUORVEL correct the date.
//
// DOSBox-X has no dump of the PC's memory: its text screen is read from the
// emulator's video memory, where each character cell of B800:0000 takes 8
// bytes (the four planes of two addresses: the character, then its
// attribute). Where it begins is found from a line that the autoexec writes
// on a known row and waits under (PAUSE) until it is found. The PC is the
// emulator's own, started here, not the page's: its screen is read alone.
//
//   node tests/web/cpu-test.mjs BUILD_DIR/web BUILD_DIR/dos
import fs from "node:fs";
import path from "node:path";
import * as h from "./harness.mjs";

h.deadline(58000);
const root = path.resolve(process.argv[2] || "build/web");
const dos = path.resolve(process.argv[3] || "build/dos");

let failures = 0;
function check(ok, what, rows) {
  if (ok) return console.log("ok   " + what);
  failures++;
  console.log("FAIL " + what + (rows ? "\n" + h.show(rows) : ""));
}

const REFUSAL = "Ce programme demande un processeur 386 ou plus récent.";
const PROMPT = "C:\\QUORVEL>";
const PROGRAMS = ["QUORVEL", "ZOVEZ", "INSTALL"];
// The line the autoexec writes first, on row 24 (of 1 to 25) once the
// lines before it have scrolled the screen; it waits there for Enter.
// (DOSBox-X's CLS sometimes stops the emulator for good.)
const TOP = "[debut des essais]";
const TOP_ROW = 23;

// The 25 rows of the text screen of the DOSBox-X in the page, or null while
// TOP is not found.
function dosboxXScreen(top, topRow) {
  const CP437_HIGH = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
  const heap = window.pc.transport.module.HEAPU8;
  if (window.textBase === undefined) {
    // (the emulator runs in this thread: a search by the browser's own
    // indexOf keeps its pause short)
    const want = [...top].map((c) => c.charCodeAt(0));
    for (let i = heap.indexOf(want[0]); i >= 0 && i + 8 * want.length < heap.length; i = heap.indexOf(want[0], i + 1)) {
      let k = 1;
      while (k < want.length && heap[i + 8 * k] === want[k]) ++k;
      if (k === want.length) {
        window.textBase = i - 8 * 80 * topRow;
        break;
      }
    }
    if (window.textBase === undefined) return null;
  }
  const rows = [];
  for (let r = 0; r < 25; r++) {
    let row = "";
    for (let c = 0; c < 80; c++) {
      const b = heap[window.textBase + 8 * (80 * r + c)];
      row += b >= 0x80 ? CP437_HIGH[b - 0x80] : b < 0x20 ? " " : String.fromCharCode(b);
    }
    rows.push(row.replace(/ +$/, ""));
  }
  return rows;
}

// waitFor(page, test, ms, what): the rows once test(rows) holds.
async function waitFor(page, test, ms, what) {
  const end = Date.now() + ms;
  let rows = [];
  for (;;) {
    rows = (await h.within(5000, "reading the screen", page.evaluate(dosboxXScreen, TOP, TOP_ROW))) || ["(no screen yet)"];
    if (test(rows)) return rows;
    if (Date.now() > end) throw new Error(`no ${what} within ${ms} ms; the screen:\n${h.show(rows)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Each program, then what its exit code was: [255] for 255, [n] for one
// of 0, 1 or 2 (DOS's IF ERRORLEVEL n holds for n and any code above).
const codes = [
  "if errorlevel 255 echo [255]",
  "if not errorlevel 255 if errorlevel 3 echo [3-254]",
  "if not errorlevel 3 if errorlevel 2 echo [2]",
  "if not errorlevel 2 if errorlevel 1 echo [1]",
  "if not errorlevel 1 echo [0]",
];
const START = ["@echo off", "mount c . >nul", "c:", "cd \\QUORVEL", ...Array(25).fill("echo."), "echo " + TOP,
               "pause >nul"];
const OLDER = [
  ...START,
  ...PROGRAMS.flatMap((p) => ["echo [" + p + "]", p, ...codes]),
  "echo [fin]",
];
// On a 386 ZOVEZ reads the year from AN.TXT and runs QUORVEL, which
// clears the screen; INSTALL comes after it.
const NEWER = [
  ...START,
  "ZOVEZ < AN.TXT", ...codes, "echo [INSTALL]", "INSTALL MOT", ...codes, "echo [fin]",
];

const conf = (cputype, autoexec) => [
  "[sdl]", "autolock=false", "", "[dosbox]", "machine=svga_s3", "memsize=16", "",
  "[cpu]", "core=normal", "cputype=" + cputype, "cycles=max", "", "[mixer]", "nosound=true", "",
  "[autoexec]", ...autoexec, "",
].join("\r\n");

const files = {
  "QUORVEL/AN.TXT": Buffer.from("2026\r\n"),
  ...Object.fromEntries(PROGRAMS.map((p) => ["QUORVEL/" + p + ".EXE", fs.readFileSync(path.join(dos, p + ".EXE"))])),
};

// The rows after the marker [NAME], up to the next marker.
function after(rows, name) {
  const at = rows.indexOf("[" + name + "]");
  if (at < 0) return null;
  const out = [];
  for (const row of rows.slice(at + 1)) {
    if (/^\[[A-Z]+\]$/.test(row) || row === "[fin]") break;
    out.push(row);
  }
  return out;
}
const finished = (rows) => {
  const end = rows.lastIndexOf("[fin]");
  return end >= 0 && rows[end + 1] === PROMPT;
};

// cputype, and whether it is older than a 386
const cases = [
  { cputype: "8086", older: true },
  { cputype: "80186", older: true },
  { cputype: "286", older: true },
  { cputype: "386", older: false },
  { cputype: "486", older: false },
];

// A DOSBox-X of the emulators package in a blank tab, in the tab's own
// thread (so that its memory can be read), with the dosbox.conf CONF and
// FILES under the folder its autoexec mounts as C:. Answers the tab (as
// h.open does).
async function startPC(browser, server, conf, files) {
  const tab = await h.open(browser, server.url + "__bare.html");
  const encoded = Object.fromEntries(Object.entries(files).map(([p, b]) => [p, Buffer.from(b).toString("base64")]));
  await h.within(20000, "the emulator's start", tab.page.evaluate(async (conf, encoded) => {
    emulators.pathPrefix = new URL("emulators/", document.baseURI).href;
    const init = [{ dosboxConf: conf, jsdosConf: { version: emulators.version } }];
    for (const [path, b64] of Object.entries(encoded)) {
      init.push({ path, contents: Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)) });
    }
    window.pc = await emulators.dosboxXDirect(init);
  }, conf, encoded));
  return tab;
}

// Enter, pressed and released.
async function enter(page) {
  await page.evaluate(async () => {
    const KBD_ENTER = 257;
    window.pc.sendKeyEvent(KBD_ENTER, true);
    await new Promise((r) => setTimeout(r, 50));
    window.pc.sendKeyEvent(KBD_ENTER, false);
  });
}

// One PC for the case C, in a tab of its own: the results as [ok, what,
// rows] in the order of the checks.
async function run(browser, server, c) {
  const results = [];
  const check = (ok, what, rows) => results.push([ok, `cputype=${c.cputype}: ${what}`, rows]);
  const tab = await startPC(browser, server, conf(c.cputype, c.older ? OLDER : NEWER), files);
  try {
    let rows;
    try {
      await waitFor(tab.page, (r) => r[TOP_ROW] === TOP, 20000, "first line");
      await h.within(5000, "Enter", enter(tab.page));
      rows = await waitFor(tab.page, finished, 15000, "end of the autoexec");
    } catch (e) {
      check(false, `the programs end and the prompt comes back (${e.message})`);
      return results;
    }
    if (c.older) {
      for (const p of PROGRAMS) {
        check(JSON.stringify(after(rows, p)) === JSON.stringify([REFUSAL, "[255]"]),
              `${p} says that a 386 is needed and ends with 255`, rows);
      }
    } else {
      const year = rows.find((r) => r.startsWith("La date corrigée est:  "));
      check(year && year.endsWith("-2026") && rows.includes("[0]") && !rows.includes(REFUSAL),
            "ZOVEZ and QUORVEL correct the year", rows);
      const install = after(rows, "INSTALL") || [];
      check(install[0] === "INSTALL ne connaît pas le mot «MOT» : rien n'a été changé." &&
            install.includes("Usage : INSTALL [AUTO | RETIRER]") && install.at(-1) === "[1]",
            "INSTALL answers an unknown word with its usage", rows);
    }
    check(tab.foreign.length === 0 && tab.errors.length === 0,
          "no request leaves 127.0.0.1, no error in the page");
    return results;
  } finally {
    await h.within(5000, "the emulator's end", tab.page.evaluate(() => window.pc.exit())).catch(() => {});
    await tab.page.close().catch(() => {});
  }
}

const server = await h.serve(root);
const browser = await h.launch();
try {
  // the PCs side by side, each in its own tab
  const all = await Promise.all(cases.map((c) => run(browser, server, c).catch((e) => [[false, `cputype=${c.cputype}: ${e.message}`]])));
  for (const [ok, what, rows] of all.flat()) check(ok, what, rows);
} finally {
  await browser.close().catch(() => {});
  await server.close();
}
if (failures) {
  console.log(`${failures} failed`);
  process.exit(1);
}
