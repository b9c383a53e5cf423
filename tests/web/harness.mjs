// The browser tests' harness: a local web server of the page's folder
// (build/web) with a blank page that loads the emulator alone, Debian's
// chromium driven by puppeteer-core, and the page's own PC, whose text
// screen can be read and into which keys can be typed.
//
// Every request the browser makes is counted; one that is not for
// 127.0.0.1 is stopped and kept in `foreign`, which a test must find empty.
//
//   const server = await serve("build/web");  const browser = await launch();
//   const { page, foreign } = await open(browser, server.url);  const pc = pagePC(page);
//   await pc.waitFor((rows) => rows.includes("C:\\QUORVEL>"), 10000, "the prompt");
//   await pc.type("2031\r");  const year = await pc.file("QUORVEL/ZOVEZ.TXT");
//   ...; await browser.close(); await server.close();
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

// puppeteer-core from web/node_modules (npm ci in web/)
const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const require = createRequire(path.join(top, "web/package.json"));
const puppeteer = require("puppeteer-core");

export const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

// A blank page that loads the emulator and the page's script alone.
const BARE = `<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="icon" href="data:,"></head><body style="margin:0">
<canvas id="pc" style="image-rendering:pixelated"></canvas>
<script src="/emulators/emulators.js"></script><script src="/page.js"></script></body></html>`;

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".png": "image/png" };

// serve(ROOT): a server of the folder ROOT on 127.0.0.1, on a free port;
// also /__bare.html, the blank page. Answers {url, close(), served}.
export async function serve(root) {
  const served = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    served.push(url.pathname);
    if (url.pathname === "/__bare.html") {
      res.writeHead(200, { "Content-Type": TYPES[".html"] });
      return res.end(BARE);
    }
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(path.resolve(root))) return res.writeHead(403).end();
    if (file.endsWith("/")) file += "index.html";
    fs.readFile(file, (err, data) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
      res.end(data);
    });
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url, served,
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(resolve); }),
  };
}

// launch(): headless chromium, without the sandbox when root (as in CI).
export async function launch() {
  const args = ["--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-domain-reliability",
                "--disable-features=Translate,OptimizationHints,MediaRouter",
                "--window-size=1400,1400"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 30000,
                            timeout: 30000 });
}

// open(browser, url): a tab on URL, with every request counted; those not
// for 127.0.0.1 are stopped (kept in foreign). Answers {page, requests,
// foreign, errors}.
export async function open(browser, url, { width = 1400, height = 1000 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const requests = [];
  const foreign = [];
  const errors = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const u = request.url();
    requests.push(u);
    if (isLocal(u)) request.continue();
    else {
      foreign.push(u);
      request.abort();
    }
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url, { waitUntil: "load", timeout: 20000 });
  return { page, requests, foreign, errors };
}

export function isLocal(u) {
  const url = new URL(u);
  if (url.protocol === "data:") return true;
  if (url.protocol === "blob:") return isLocal(url.pathname);
  return (url.protocol === "http:" || url.protocol === "ws:") && url.hostname === "127.0.0.1";
}

// The page's own PC (index.html: window.QuorvelPage.ci, the current one).
export function pagePC(page) {
  return pc(page, "window.QuorvelPage.ci");
}

// pc(page, EXPR): the PC that the JavaScript expression EXPR names in the
// page: screen() its 25 text rows (from its memory at B800:0000),
// waitFor(test, ms, what) until
// test(rows) holds, type(text) its keys one by one ("\r" is Enter),
// file(path) a file of its C: (null when missing), tree() its C:.
function pc(page, expr) {
  const screen = () => page.evaluate(`QuorvelPC.screenText(${expr})`);
  return {
    screen,
    async waitFor(test, ms, what) {
      const end = Date.now() + ms;
      let rows = [];
      for (;;) {
        try {
          rows = await screen();
          if (test(rows)) return rows;
        } catch (e) {
          rows = ["(" + e.message + ")"];
        }
        if (Date.now() > end) throw new Error(`no ${what} within ${ms} ms; the screen:\n${show(rows)}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    },
    type: (text) => within(20000, "typing", page.evaluate(`QuorvelPC.typeText(${expr}, ${JSON.stringify(text)})`)),
    tree: () => within(10000, "the file tree", page.evaluate(`${expr}.fsTree()`)),
    async file(p) {
      const parts = p.split("/");
      let node = await this.tree();
      for (const part of parts) {
        node = (node.nodes || []).find((n) => n.name.toUpperCase() === part.toUpperCase());
        if (!node) return null;
      }
      const bytes = await within(10000, "reading " + p,
                                 page.evaluate(async (e, p) => Array.from(await eval(e).fsReadFile(p)), expr, p));
      return Buffer.from(bytes);
    },
  };
}

// within(MS, WHAT, PROMISE): PROMISE, or an error naming WHAT after MS ms.
export function within(ms, what, promise) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what}: nothing after ${ms} ms`)), ms); }),
  ]).finally(() => clearTimeout(timer));
}

export const show = (rows) => rows.map((r, i) => String(i + 1).padStart(2) + " |" + r).join("\n");

// The whole run bounded: the process ends with a failure after MS ms.
export function deadline(ms) {
  const timer = setTimeout(() => {
    console.error(`FAIL: the test did not end within ${ms / 1000} s`);
    process.exit(1);
  }, ms);
  timer.unref();
}
