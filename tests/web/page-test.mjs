// The page of build/web in headless chromium: the real ZOVEZ.EXE and
// QUORVEL.EXE on the emulated PC, read back from its text screen and its
// file system, the page's buttons and its phone field; no request leaves
// 127.0.0.1. Keeps docs/pictures/web.png, the page after a run, up to date.
//
//   node tests/web/page-test.mjs BUILD_DIR/web
import fs from "node:fs";
import path from "node:path";
import crypto from "node:crypto";
import * as h from "./harness.mjs";

h.deadline(55000);
const root = path.resolve(process.argv[2] || "build/web");
const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const picture = path.join(top, "docs/pictures/web.png");

let failures = 0;
function check(ok, what, rows) {
  if (ok) return console.log("ok   " + what);
  failures++;
  console.log("FAIL " + what + (rows ? "\n" + h.show(rows) : ""));
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const QUESTION = "En quelle année sommes-nous?";
const BEFORE = "Date indiquée par votre ordinateur:  ";
const AFTER = "La date corrigée est:  ";
const two = (n) => String(n).padStart(2, "0");
// today's month and day, as the page gives them to the PC's clock (either
// side of a midnight during the run)
const todays = () => { const d = new Date(); return two(d.getMonth() + 1) + "-" + two(d.getDate()); };
const days = new Set([todays()]);
// QUORVEL's screen: the clock's date in 1998, the corrected one in YEAR
const quorvelShown = (year) => (rows) =>
  [...days].some((day) => rows.includes(BEFORE + day + "-1998") && rows.includes(AFTER + day + "-" + year)) &&
  rows.some((r) => r === "C:\\QUORVEL>");

const server = await h.serve(root);
const browser = await h.launch();
const tabs = [];
try {
  const started = Date.now();
  const tab = await h.open(browser, server.url + "index.html");
  tabs.push(tab);
  const { page } = tab;
  const pc = h.pagePC(page);
  await page.waitForFunction(() => window.QuorvelPage && window.QuorvelPage.ci, { timeout: 20000 });

  // the question, on a clock of today in 1998
  let rows = await pc.waitFor((r) => r.includes(QUESTION), 15000, "question");
  console.log(`the question after ${Date.now() - started} ms`);
  check(rows.filter((r) => r !== "").length === 1, "the question alone on the screen", rows);

  // the PC's frame on the canvas at twice its size, with sharp pixels
  const canvas = await page.$eval("#ecran", (c) => ({ w: c.width, h: c.height, box: c.clientWidth,
                                                      rendering: getComputedStyle(c).imageRendering }));
  check(canvas.w === 640 && canvas.h === 400 && canvas.box === 1280 && canvas.rendering === "pixelated",
        `the screen: ${canvas.w} x ${canvas.h} drawn ${canvas.box} wide, ${canvas.rendering}`);

  // typed by the browser's keys once the screen is clicked; a wrong answer
  // is cleared and asked again
  await page.click("#ecran");
  await page.keyboard.type("abc", { delay: 30 });
  await pc.waitFor((r) => r.includes(QUESTION + " abc"), 5000, "the typed answer");
  await page.keyboard.press("Enter");
  rows = await pc.waitFor((r) => r.includes(QUESTION) && !r.some((l) => l.includes("abc")), 5000,
                          "the question asked again");
  check(true, "a wrong answer is asked again");

  // 2031: QUORVEL corrects the clock's year
  const typed = Date.now();
  await page.keyboard.type("2031", { delay: 30 });
  await page.keyboard.press("Enter");
  days.add(todays());
  rows = await pc.waitFor(quorvelShown(2031), 10000, "QUORVEL's screen with 1998 and 2031");
  console.log(`QUORVEL's screen ${Date.now() - typed} ms after the year was typed`);
  check(!rows.some((r) => r.includes(QUESTION)), "QUORVEL cleared the question off", rows);
  const year = await pc.file("QUORVEL/ZOVEZ.TXT");
  check(year && year.toString("latin1") === "2031", `C:\\QUORVEL\\ZOVEZ.TXT holds "2031" (${JSON.stringify(year?.toString("latin1"))})`);

  // QUORVEL alone, as at the next start: the clock in 1998 again, the year
  // from the file kept
  const before = await page.evaluate(() => (window.first = window.QuorvelPage.ci, 1));
  await page.click("#quorvel-seul");
  await page.waitForFunction(() => window.QuorvelPage.ci && window.QuorvelPage.ci !== window.first,
                             { timeout: 15000 });
  rows = await pc.waitFor(quorvelShown(2031), 10000, "QUORVEL alone with 1998 and 2031");
  check(before && !rows.some((r) => r.includes(QUESTION)), "QUORVEL alone: the date corrected, no question", rows);

  // starting again from the question, answered this time through the field
  // under the screen (a phone's keyboard) and its Enter button
  await page.evaluate(() => (window.first = window.QuorvelPage.ci));
  await page.click("#recommencer");
  await page.waitForFunction(() => window.QuorvelPage.ci && window.QuorvelPage.ci !== window.first,
                             { timeout: 15000 });
  rows = await pc.waitFor((r) => r.includes(QUESTION), 10000, "the question after starting again");
  check(!rows.some((r) => r.startsWith(AFTER)), "starting again: the question on a cleared screen", rows);
  await page.type("#clavier", "2032", { delay: 30 });
  await page.click("#entree");
  rows = await pc.waitFor(quorvelShown(2032), 10000, "QUORVEL's screen with 2032 typed in the field");
  check(true, "the field under the screen types into the PC");
  const year2 = await pc.file("QUORVEL/ZOVEZ.TXT");
  check(year2 && year2.toString("latin1") === "2032", "ZOVEZ.TXT holds the year typed in the field");

  // the page's notice names the emulator, its licence and its source
  const notice = await page.$eval("#licence", (e) => e.textContent.replace(/\s+/g, " "));
  check(/DOSBox/.test(notice) && /GPL-2\.0/.test(notice) && /github\.com\/js-dos\/emulators/.test(notice),
        "the notice names DOSBox, GPL-2.0 and its source");
  // the links to the release files lead to files of the server
  for (const href of await page.$$eval("a[href^='files/']", (a) => a.map((e) => e.getAttribute("href")))) {
    const answer = await page.evaluate((u) => fetch(u).then((r) => r.status), href);
    check(answer === 200, `the link ${href} is served`);
  }
  check(tab.errors.length === 0, "no error in the page: " + tab.errors.join("; "));

  // the README's picture: the page after 2031, on a fixed day so that it
  // changes only with the page or the programs' screen
  const shot = await h.open(browser, server.url + "index.html?date=04-15");
  tabs.push(shot);
  const spc = h.pagePC(shot.page);
  await shot.page.waitForFunction(() => window.QuorvelPage && window.QuorvelPage.ci, { timeout: 20000 });
  await spc.waitFor((r) => r.includes(QUESTION), 15000, "the question (picture)");
  await shot.page.click("#ecran");
  await shot.page.keyboard.type("2031", { delay: 30 });
  await shot.page.keyboard.press("Enter");
  const shown = await spc.waitFor((r) => r.includes(AFTER + "04-15-2031"), 10000, "QUORVEL's screen (picture)");
  await sleep(300);  // the frame drawn after the text
  keepPicture(shot.page, shown, await shot.page.screenshot({ fullPage: true }));

  // every request was for the local server
  const all = tabs.flatMap((t) => t.requests);
  const foreign = tabs.flatMap((t) => t.foreign);
  check(foreign.length === 0 && all.length > 0,
        `${all.length} requests, all to 127.0.0.1` + (foreign.length ? "; not: " + foreign.join(" ") : ""));
} catch (e) {
  failures++;
  console.log("FAIL " + (e.stack || e));
} finally {
  await h.within(10000, "closing the browser", browser.close()).catch((e) => console.log(e.message));
  await server.close();
}
process.exit(failures ? 1 : 0);

// docs/pictures/web.png is written again only when what it shows changed:
// the page's files or the PC's text screen, whose digest it keeps (a PNG
// text chunk); a different rendering of the same page leaves it alone.
function keepPicture(page, rows, png) {
  const digest = crypto.createHash("sha256");
  for (const f of ["index.html", "page.js", "style.css"]) digest.update(fs.readFileSync(path.join(root, f)));
  digest.update(rows.join("\n"));
  const key = digest.digest("hex");
  const old = fs.existsSync(picture) ? pngText(fs.readFileSync(picture), "quorvel-web") : null;
  if (old === key) return console.log("ok   docs/pictures/web.png shows the page as it is");
  fs.writeFileSync(picture, withText(Buffer.from(png), "quorvel-web", key));
  console.log("note docs/pictures/web.png written again (the page or its screen changed)");
}

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
// PNG with a tEXt chunk KEYWORD=TEXT after its header chunk
function withText(png, keyword, text) {
  const data = Buffer.from(keyword + "\0" + text, "latin1");
  const chunk = Buffer.alloc(12 + data.length);
  chunk.writeUInt32BE(data.length, 0);
  chunk.write("tEXt", 4, "latin1");
  data.copy(chunk, 8);
  chunk.writeUInt32BE(crc32(chunk.subarray(4, 8 + data.length)), 8 + data.length);
  const end = 8 + 12 + png.readUInt32BE(8);  // signature, IHDR
  return Buffer.concat([png.subarray(0, end), chunk, png.subarray(end)]);
}
function pngText(png, keyword) {
  for (let at = 8; at + 12 <= png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    if (type === "tEXt") {
      const [k, v] = png.toString("latin1", at + 8, at + 8 + length).split("\0");
      if (k === keyword) return v;
    }
    at += 12 + length;
  }
  return null;
}
