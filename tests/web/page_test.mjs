// KELMOSA's page in a real Chromium: one whole session, as a user would have it,
// checked against what the native build makes of the same files.
// Arguments: the page's folder (build-web/page), and a work folder whose ref/ holds
// the native build's shots and the run folder's files (page_test.sh makes them);
// the page's screenshots are left in the work folder.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { chromium } from "playwright-core";
import { readPng, shotColour } from "./png.mjs";

const [pageDir, workDir] = process.argv.slice(2);
const referenceDir = path.join(workDir, "ref");
const ORIGIN = "http://kelmosa.test";  // never looked up: every request is answered here
const WAIT = 20000;                    // the longest any step may take, in milliseconds
const HOLD = 100;                      // a key held as a person holds it
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// Answers the page's requests from its folder, as tools/web.sh's server does (a
// folder's address gives its index.html), after `delay` milliseconds for the files
// that `slow` matches; each address asked for goes into `requests`.
function serve(target, requests, { slow = /^$/, delay = 0 } = {}) {
  return target.route("**/*", async (route) => {
    const url = new URL(route.request().url());
    requests.push(url.href);
    const file = path.join(pageDir, path.basename(url.pathname) || "index.html");
    if (url.origin !== ORIGIN || !fs.existsSync(file)) return route.abort();
    if (slow.test(url.pathname)) await new Promise((done) => setTimeout(done, delay));
    return route.fulfill({ body: fs.readFileSync(file), contentType: TYPES[path.extname(file)] });
  });
}

const reference = (name) => readPng(fs.readFileSync(path.join(referenceDir, name)));

// Where two 320x200 images first differ, each given as a colour per pixel; null when
// they do not.
function firstDifference(colourA, colourB, rows = [0, 200]) {
  for (let y = rows[0]; y < rows[1]; ++y) {
    for (let x = 0; x < 320; ++x) {
      const a = colourA(x, y), b = colourB(x, y);
      if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) return `(${x},${y}): ${a} against ${b}`;
    }
  }
  return null;
}
const frameColour = (rgba) => (x, y) => Array.from(rgba.subarray((y * 320 + x) * 4, (y * 320 + x) * 4 + 3));
const shotColours = (shot) => (x, y) => shotColour(shot, x, y);

test("a whole session on the page", async (t) => {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await serve(page, requests);
  // Every key press the page saw, and whether the page kept it from the browser.
  await page.addInitScript(() => {
    window.keysSeen = [];
    window.addEventListener("keydown", (e) => window.keysSeen.push({ key: e.key, ctrl: e.ctrlKey, alt: e.altKey,
                                                                     kept: e.defaultPrevented }));
  });

  const trace = () => page.evaluate(() => Module.page.trace.slice());
  // the page's trace stays in the work folder, for a look after a failure
  let lastTrace = [];
  t.after(async () => {
    try {
      if (!page.isClosed()) lastTrace = await trace();
    } catch {
      // closed while this ran: the trace kept before closing stands
    } finally {
      fs.writeFileSync(path.join(workDir, "page-trace.txt"), lastTrace.join("\n") + "\n");
      await browser.close();
    }
  });
  // The line beside the picture, and the log's last line.
  const saidOnPage = async (text) => {
    try {
      await page.waitForFunction((want) => document.getElementById("message").textContent === want &&
        document.getElementById("log").lastElementChild?.textContent === want, text, { timeout: WAIT });
    } catch (error) {
      throw new Error(`the page never said "${text}"; it says "${await page.locator("#message").textContent()}"`);
    }
  };
  // Whether the last press of `key` was the page's, or left to the browser.
  const keptLast = async (key) => page.evaluate((k) => window.keysSeen.filter((e) => e.key === k).at(-1)?.kept, key);
  // Waits for a line of the trace from line `from` on; a timeout tells what came.
  const traceHas = async (pattern, from = 0) => {
    try {
      await page.waitForFunction(
        ([source, start]) => Module.page.trace.slice(start).some((line) => new RegExp(source).test(line)),
        [pattern.source, from], { timeout: WAIT, polling: 20 });
    } catch (error) {
      const tail = (await trace()).slice(-12).join("\n");
      throw new Error(`no ${pattern} in the trace; it ends:\n${tail}`);
    }
  };
  const traceLength = async () => (await trace()).length;
  const hold = async (...keys) => {
    for (const key of keys) await page.keyboard.down(key);
    await page.waitForTimeout(HOLD);
    for (const key of keys.reverse()) await page.keyboard.up(key);
  };
  // The frame the page has drawn, as RGBA bytes.
  const frame = async () =>
    Uint8Array.from(Buffer.from(await page.evaluate(() => {
      const data = Module.page.frame.getImageData(0, 0, 320, 200).data;
      let s = "";
      for (let i = 0; i < data.length; ++i) s += String.fromCharCode(data[i]);
      return btoa(s);
    }), "base64"));
  // F12: the shot it downloads, and the frame the page showed when it was taken. The
  // frame is read once the browser next has the thread, which is before the program
  // can draw anything new.
  const shotWithFrame = async () => {
    await page.evaluate(() => {
      const offer = Module.page.offerDownload;
      Module.page.offerDownload = (file) => {
        offer(file);
        Module.page.offerDownload = offer;
        setTimeout(() => { window.frameAtShot = Module.page.frame.getImageData(0, 0, 320, 200).data; }, 0);
      };
      window.frameAtShot = null;
    });
    const download = page.waitForEvent("download", { timeout: WAIT });
    await page.keyboard.press("F12");
    const file = await download;
    await page.waitForFunction(() => window.frameAtShot !== null, null, { timeout: WAIT });
    const rgba = Uint8Array.from(Buffer.from(await page.evaluate(() => {
      let s = "";
      for (const v of window.frameAtShot) s += String.fromCharCode(v);
      return btoa(s);
    }), "base64"));
    return { name: file.suggestedFilename(), shot: readPng(fs.readFileSync(await file.path())), rgba };
  };
  // The canvas as the screen shows it, scaled: a frame pixel's centre has that
  // pixel's colour. The browser's last stretch blends a few centres (about 0.5%)
  // with a neighbour; a wrong shape, place or colour would miss most of them.
  // The page as the user sees it is kept as `saveAs` in the work folder.
  const screenMatches = async (shot, saveAs) => {
    const picture = readPng(await page.locator("#screen").screenshot());
    await page.screenshot({ path: path.join(workDir, saveAs) });
    const sx = picture.width / 320, sy = picture.height / 200;
    let off = 0, worst = 0;
    for (let y = 0; y < 200; ++y) for (let x = 0; x < 320; ++x) {
      const at = (Math.floor((y + 0.5) * sy) * picture.width + Math.floor((x + 0.5) * sx)) * picture.channels;
      const want = shotColour(shot, x, y);
      const d = Math.max(...[0, 1, 2].map((c) => Math.abs(picture.pixels[at + c] - want[c])));
      if (d > 0) ++off;
      worst = Math.max(worst, d);
    }
    assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, `a screen of ${picture.width}x${picture.height}`);
    return off <= 64000 / 100 ? null : `${off} of 64000 pixel centres off, by up to ${worst}`;
  };

  await t.test("the title shows on the canvas, silent until the first key", async () => {
    await page.goto(`${ORIGIN}/kelmosa.html?trace`);
    await traceHas(/ frame 1$/);
    assert.equal(await page.evaluate(() => audio), null);
    await page.waitForSelector("#loading", { state: "hidden", timeout: WAIT });
    const { name, shot, rgba } = await shotWithFrame();
    assert.equal(name, "kelmosa-001.png");
    await saidOnPage("screenshot saved as /kelmosa/kelmosa-001.png");
    assert.equal(firstDifference(frameColour(rgba), shotColours(shot)), null, "the canvas against the shot");
    // the picture's upper part stays while the title's sprites come and go below it
    assert.equal(firstDifference(shotColours(shot), shotColours(reference("title.png")), [0, 140]), null);
    assert.equal(await screenMatches(shot, "page-title.png"), null, "the scaled canvas against the shot");
    assert.equal(await page.evaluate(() => audio.oscillator.type), "square");
  });

  await t.test("F1 shows the help, Enter closes it, Enter goes on to the editor; taps in the title are over", async () => {
    let start = await traceLength();
    await hold("F1");
    await traceHas(/ text \d+ \d+ "    ==== KELMOSA HELP ====/, start);
    start = await traceLength();
    await hold("Enter");
    await traceHas(/ frame \d+$/, start);
    // quick taps while the title copies no frame: the Right moves nothing, and Alt
    // then X, never down together, do not quit
    for (const key of ["ArrowRight", "Alt", "x"]) {
      await page.keyboard.press(key);
      await page.waitForTimeout(HOLD);
    }
    start = await traceLength();
    await hold("Enter");
    await traceHas(/ text 2 \d+ "X(1)?:/, start);
    // the Enter that ended the title may start a box at once: Esc leaves it
    start = await traceLength();
    await hold("Escape");
    await traceHas(/ text 2 24 "X:161 Y:134"$/, start);
    assert.ok(!(await trace()).some((line) => / mode 03h$/.test(line)), "the taps ended the program");
  });

  await t.test("a missing name at L says why on the page; the sample sheet's name loads it", async () => {
    let start = await traceLength();
    await hold("l");
    await traceHas(/ text \d+ \d+ "File to read : "$/, start);
    await page.keyboard.type("nosuch.pcx");
    start = await traceLength();
    await page.keyboard.press("Enter");
    await traceHas(/ open nosuch\.pcx missing$/, start);
    await saidOnPage("cannot open nosuch.pcx: No such file or directory");
    await traceHas(/ text 2 \d+ "X:/, await traceLength());
    start = await traceLength();
    await hold("l");
    await traceHas(/ text \d+ \d+ "File to read : "$/, start);
    await page.keyboard.type("sheet.pcx");
    start = await traceLength();
    await page.keyboard.press("Enter");
    await traceHas(/ open sheet\.pcx ok$/, start);
    await saidOnPage("opened sheet.pcx");
    const sheet = reference("sheet.png");
    for (let tries = 0; firstDifference(frameColour(await frame()), shotColours(sheet)) !== null; ++tries) {
      assert.ok(tries < 100, "the canvas never showed the sheet as the native build does");
      await page.waitForTimeout(50);
    }
    const { shot, rgba } = await shotWithFrame();
    assert.deepEqual(shot.pixels, sheet.pixels, "the shot's indices against the native build's");
    assert.deepEqual(shot.palette, sheet.palette, "the shot's colours against the native build's");
    assert.equal(firstDifference(frameColour(rgba), shotColours(shot)), null);
  });

  let box;
  await t.test("a box is stretched, confirmed and moved", async () => {
    const status = async () => {
      const lines = (await trace()).filter((line) => / text 2 (2|24) "X/.test(line));
      return lines[lines.length - 1];
    };
    // up to the sheet's second row of items, away from the status line at the bottom
    await page.keyboard.down("ArrowUp");
    await page.waitForFunction(() => Module.page.trace.some((l) => /"X:161 Y:([0-9]|1[01][0-9])"$/.test(l)),
      null, { timeout: WAIT, polling: 10 });
    await page.keyboard.up("ArrowUp");
    let start = await traceLength();
    await hold("Space");
    await traceHas(/ text 2 \d+ "X1:/, start);
    await page.keyboard.down("ArrowRight");
    await page.keyboard.down("ArrowDown");
    await page.waitForFunction(
      () => Module.page.trace.some((l) => /"X1:\d+ Y1:\d+ X2:\d+ Y2:\d+ \(([3-9]\d|1\d\d),([3-9]\d|1\d\d)\)"$/.test(l)),
      null, { timeout: WAIT, polling: 10 });
    await page.keyboard.up("ArrowDown");
    await page.keyboard.up("ArrowRight");
    start = await traceLength();
    await hold("Space");
    await traceHas(/ text 2 \d+ "X1:/, start);
    start = await traceLength();
    await hold("ArrowRight");
    await traceHas(/ text 2 \d+ "X1:/, start);
    await page.waitForTimeout(HOLD);  // the last pass has printed its status
    const [, x1, y1, , , w, h] = (await status()).match(/"X1:(-?\d+) Y1:(-?\d+) X2:(-?\d+) Y2:(-?\d+) \((-?\d+),(-?\d+)\)"$/).map(Number);
    box = { x1, y1, w, h };
    assert.ok(w >= 30 && h >= 30, `a box of ${w}x${h}`);
    // inside the part of the picture that the native reference shows plainly
    assert.ok(x1 > 10 && y1 > 10 && x1 + w <= 320 && y1 + h < 184, `a box at (${x1},${y1})`);
  });

  await t.test("S saves it: the download is the native cut of the same box, and the preview shows it", async () => {
    const start = await traceLength();
    await hold("s");
    await traceHas(/ text \d+ \d+ "File to save : "$/, start);
    await page.keyboard.type("cut.spr");
    const download = page.waitForEvent("download", { timeout: WAIT });
    await page.keyboard.press("Enter");
    const file = await download;
    assert.equal(file.suggestedFilename(), "cut.spr");
    const preview = await shotWithFrame();
    assert.equal(await screenMatches(preview.shot, "page-preview.png"), null, "the scaled canvas against the shot");
    const saved = fs.readFileSync(await file.path());
    const clear = reference("sheet-clear.png");
    const want = Buffer.alloc(4 + box.w * box.h);
    want.writeInt16LE(box.w, 0);
    want.writeInt16LE(box.h, 2);
    for (let y = 0; y < box.h; ++y) {
      for (let x = 0; x < box.w; ++x) want[4 + y * box.w + x] = clear.pixels[(box.y1 - 1 + y) * 320 + box.x1 - 1 + x];
    }
    assert.deepEqual(saved, want, "cut.spr against the native build's picture under the box");
    // the shot of the preview came after it
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#log li")].slice(-2).map((li) => li.textContent)),
      [`saved cut.spr (${box.w}x${box.h}, ${want.length} bytes) in /kelmosa`, "screenshot saved as /kelmosa/kelmosa-003.png"]);
    // the folder's list offers the same file
    const again = page.waitForEvent("download", { timeout: WAIT });
    await page.locator("#files a", { hasText: "cut.spr" }).click();
    assert.deepEqual(fs.readFileSync(await (await again).path()), want, "cut.spr from the list");
    assert.equal(firstDifference(frameColour(preview.rgba), shotColours(preview.shot)), null);
    // the cut-out alone at its place on colour 0, the message below it
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const inBox = x >= box.x1 - 1 && x < box.x1 - 1 + box.w && y >= box.y1 - 1 && y < box.y1 - 1 + box.h;
        if (!inBox && y >= 184 && y < 192) continue;
        const want = inBox ? clear.pixels[y * 320 + x] : 0;
        assert.equal(preview.shot.pixels[y * 320 + x], want, `the preview at (${x},${y})`);
      }
    }
    const files = await page.locator("#files").textContent();
    assert.match(files, /cut\.spr 4?\d+ bytes/);
    assert.match(files, /kelmosa-003\.png/);
    // S again, to a folder that is not there: the page says why
    await traceHas(/ text 2 \d+ "X1:/, (await traceLength()) - 1);
    let at = await traceLength();
    await hold("s");
    await traceHas(/ text \d+ \d+ "File to save : "$/, at);
    await page.keyboard.type("nodir/x.spr");
    at = await traceLength();
    await page.keyboard.press("Enter");
    await traceHas(/ create nodir\/x\.spr failed$/, at);
    await saidOnPage("cannot save nodir/x.spr: No such file or directory");
  });

  await t.test("Open picture… copies a file in under a name the prompt takes, and L opens it", async () => {
    // back in box mode after the preview, then Esc to point mode
    await traceHas(/ text 2 \d+ "X1:/, (await traceLength()) - 1);
    let start = await traceLength();
    await hold("Escape");
    await traceHas(/ text 2 \d+ "X:/, start);
    assert.match(await page.locator("#picker").getAttribute("accept"), /\.pcx/);
    const yard = fs.readFileSync(path.join(referenceDir, "yard.pcx"));
    // one word of lower-case ASCII, the ending kept, a number on a clash
    const uploads = [
      ["My Yard.PCX", "my_yard.pcx"],
      ["my yard.pcx", "my_yard_2.pcx"],
      ["Café  Über.pcx", "cafe_uber.pcx"],
      ["sheet.pcx", "sheet_2.pcx"],
    ];
    for (const [given, stored] of uploads) {
      await page.locator("#picker").setInputFiles({ name: given, mimeType: "image/x-pcx", buffer: yard });
      await saidOnPage(`added as ${stored}: press L and type ${stored}`);
    }
    const listed = await page.locator("#files").textContent();
    for (const [, stored] of uploads) assert.match(listed, new RegExp(stored.replace(".", "\\.")));
    // a file that is no picture is added, and says so
    await page.locator("#picker").setInputFiles({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("hello") });
    await saidOnPage("added as notes.txt, but it is no picture KELMOSA opens: it shows PCX pictures of 256 colours");
    const sixteen = Buffer.from(yard);
    sixteen[3] = 4;
    sixteen[65] = 1;
    await page.locator("#picker").setInputFiles({ name: "old.pcx", mimeType: "image/x-pcx", buffer: sixteen });
    await saidOnPage("added as old.pcx, but it is a PCX of 16 colours: KELMOSA shows PCX pictures of 256 colours");
    // a PNG, GIF, BMP or IFF picture is one the program opens, as the machine hands it
    // a PCX of it
    const pictures = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "fixtures", "pictures");
    const kinds = [
      ["Hand.BMP", "hand-top-down.bmp", "added as hand.bmp: press L and type hand.bmp"],
      ["hand.lbm", "hand-8planes.ilbm", "added as hand.lbm: press L and type hand.lbm"],
      ["hand.png", "imagemagick-grey4.png", "added as hand.png: press L and type hand.png"],
      ["hand.gif", "pillow-8bit.gif", "added as hand.gif: press L and type hand.gif"],
    ];
    for (const [given, fixture, said] of kinds) {
      await page.locator("#picker").setInputFiles({ name: given, mimeType: "application/octet-stream",
        buffer: fs.readFileSync(path.join(pictures, fixture)) });
      await saidOnPage(said);
    }
    assert.match(await page.locator("#picker").getAttribute("accept"), /\.bmp.*\.lbm/);
    // a file dropped on the page is copied in as well
    const dropped = await page.evaluateHandle((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], "dropped.spr"));
      return transfer;
    }, [2, 0, 1, 0, 7, 9]);
    await page.dispatchEvent("main", "drop", { dataTransfer: dropped });
    await page.waitForFunction(() => /dropped\.spr 6 bytes/.test(document.getElementById("files").textContent),
      null, { timeout: WAIT });
    await saidOnPage("added as dropped.spr: a 2x1 sprite");
    await page.locator("#screen").focus();
    // the GIF opens at L as the PCX does, the PCX last
    for (const name of ["hand.gif", "my_yard.pcx"]) {
      start = await traceLength();
      await hold("l");
      await traceHas(/ text \d+ \d+ "File to read : "$/, start);
      await page.keyboard.type(name);
      start = await traceLength();
      await page.keyboard.press("Enter");
      await traceHas(new RegExp(` open ${name.replace(".", "\\.")} ok$`), start);
      await saidOnPage(`opened ${name}`);
      // keys reach point mode again once its status line is back
      await traceHas(/ palette$/, start);
      await traceHas(/ text 2 \d+ "X:/, (await traceLength()) - 1);
    }
  });

  // The crosshair's place as the last status line gave it, as "X:n Y:n".
  const position = async () => {
    const lines = (await trace()).filter((line) => / text 2 \d+ "X:\d+ Y:\d+"$/.test(line));
    return lines[lines.length - 1].replace(/^.*"(X:\d+ Y:\d+)"$/, "$1");
  };

  await t.test("Shift+arrow moves the crosshair one pixel a press, however quick or long the press", async () => {
    const [x, y] = (await position()).match(/\d+/g).map(Number);
    assert.ok(x >= 2, `the crosshair at x ${x}`);
    await page.keyboard.down("Shift");
    await page.keyboard.press("ArrowLeft");
    // held for less than the repeat delay: still one step, where a plain arrow runs on
    await hold("ArrowLeft");
    await page.keyboard.up("Shift");
    await traceHas(new RegExp(`"X:${x - 2} Y:${y}"$`), await traceLength());
    // a few frames on, no step more
    for (let frames = 0; frames < 4; ++frames) await traceHas(/ frame \d+$/, await traceLength());
    assert.equal(await position(), `X:${x - 2} Y:${y}`);
  });

  await t.test("a plain arrow tapped as quick as can be moves the crosshair one pixel", async () => {
    const [x, y] = (await position()).match(/\d+/g).map(Number);
    await page.keyboard.press("ArrowDown");  // its down and up in the same moment
    await traceHas(new RegExp(`"X:${x} Y:${y + 1}"$`), await traceLength());
    for (let frames = 0; frames < 4; ++frames) await traceHas(/ frame \d+$/, await traceLength());
    assert.equal(await position(), `X:${x} Y:${y + 1}`);
  });

  await t.test("Ctrl combinations stay the browser's, and never reach the program", async () => {
    const start = await traceLength();
    for (const combination of ["Control+l", "Control+f", "Control+Equal"]) {
      await page.keyboard.press(combination);
      await page.locator("#screen").focus();  // a find bar may have taken it
    }
    for (let frames = 0; frames < 4; ++frames) await traceHas(/ frame \d+$/, await traceLength());
    assert.ok(!(await trace()).slice(start).some((line) => /File to read/.test(line)), "Ctrl+L opened the prompt");
    for (const key of ["l", "f", "="]) assert.equal(await keptLast(key), false, `Ctrl+${key} was kept from the browser`);
    assert.equal(await keptLast("ArrowLeft"), true, "the program's Left was left to the browser");
  });

  await t.test("the picture losing the keys lets go of every key held", async () => {
    const before = await position();
    await page.keyboard.down("ArrowLeft");
    await page.waitForFunction((was) => {
      const lines = Module.page.trace.filter((line) => / text 2 \d+ "X:\d+ Y:\d+"$/.test(line));
      return lines[lines.length - 1].replace(/^\d+ /, "") !== was;
    }, before, { timeout: WAIT, polling: 10 });
    await page.locator("#open").focus();  // the Left arrow is still down
    // two frames on, the release has reached the program
    for (let frames = 0; frames < 2; ++frames) await traceHas(/ frame \d+$/, await traceLength());
    const stopped = await position();
    await page.waitForTimeout(10 * HOLD);
    assert.equal(await position(), stopped, "the cursor went on moving");
    await page.keyboard.up("ArrowLeft");
    await page.locator("#screen").focus();
  });

  await t.test("Alt+X ends it, and the banner stands on the page in an 80x25 grid", async () => {
    await page.keyboard.down("Alt");
    await hold("x");
    await page.keyboard.up("Alt");
    await traceHas(/ mode 03h$/);
    await page.waitForFunction(() => document.getElementById("text").style.display === "block", null, { timeout: WAIT });
    assert.equal(await page.locator("#screen").isVisible(), false);
    const text = await page.locator("#text").textContent();
    const rows = text.split("\n").slice(0, 25);
    assert.equal(rows.length, 25);
    for (const row of rows) assert.equal(row.length, 80);
    assert.ok(rows.some((row) => row.includes("Thanks for using!!")), text);
    assert.ok(rows.some((row) => row.includes("KELMOSA")), text);
    assert.equal(await keptLast("x"), true, "Alt+X was left to the browser");
  });

  await t.test("nothing was asked of any other host, and the page threw nothing", () => {
    assert.deepEqual(errors, []);
    const names = [...new Set(requests.map((r) => new URL(r).pathname))].sort();
    assert.deepEqual(names, ["/kelmosa.html", "/kelmosa.js", "/kelmosa.wasm"]);
    for (const r of requests) assert.equal(new URL(r).origin, ORIGIN);
  });

  await t.test("leaving the page asks first while the folder holds the user's files", async () => {
    lastTrace = await trace();
    const asked = new Promise((resolve) => page.once("dialog", (dialog) => {
      resolve(dialog.type());
      dialog.accept();
    }));
    const closed = new Promise((resolve) => page.once("close", resolve));
    await page.close({ runBeforeUnload: true });
    assert.equal(await asked, "beforeunload");
    await closed;
  });
});

test("a phone's screen, the folder's address, a slow link, and the page opened from disk", async (t) => {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  t.after(() => browser.close());
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.addInitScript(() => {
    window.keysSeen = [];
    window.addEventListener("keydown", (e) => window.keysSeen.push({ key: e.key, kept: e.defaultPrevented }));
  });
  await serve(page, [], { slow: /\.wasm$/, delay: 1500 });
  // The canvas in CSS pixels, its backing store, and the file list's top.
  const geometry = () => page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    return { box: box.toJSON(), width: canvas.width, height: canvas.height, ratio: devicePixelRatio,
             filesTop: document.querySelector("aside").getBoundingClientRect().top };
  });

  await t.test("/ opens the page, which says it is loading until the first frame", async () => {
    await page.goto(`${ORIGIN}/`);
    await page.waitForURL(/\/kelmosa\.html$/, { timeout: WAIT });
    assert.equal(await page.locator("#loading").textContent(), "Loading KELMOSA…");
    assert.ok(await page.locator("#loading").isVisible(), "no loading line while the program loads");
    await page.waitForSelector("#loading", { state: "hidden", timeout: WAIT });
    assert.deepEqual(errors, []);
  });

  await t.test("on a narrow screen the picture comes first, whole, at the screen's own pixels", async () => {
    const g = await geometry();
    assert.ok(g.box.x >= 0 && g.box.right <= 390 && g.box.bottom <= 844, `the picture at ${JSON.stringify(g.box)}`);
    assert.ok(g.box.width >= 300, `a picture ${g.box.width} wide`);
    assert.ok(g.filesTop >= g.box.bottom - 1, `the files start at ${g.filesTop}, above the picture's foot`);
    assert.equal(g.width, Math.round(g.box.width * g.ratio), "the canvas is stretched by the browser");
    assert.equal(g.height, Math.round(g.box.height * g.ratio), "the canvas is stretched by the browser");
  });

  await t.test("at 800x600 the picture stands beside the files, at the screen's own pixels", async () => {
    await page.setViewportSize({ width: 800, height: 600 });
    await page.waitForFunction(() => document.querySelector("aside").getBoundingClientRect().top < 1, null,
      { timeout: WAIT });
    const g = await geometry();
    assert.ok(g.box.x >= 0 && g.box.right <= 800 && g.box.bottom <= 600, `the picture at ${JSON.stringify(g.box)}`);
    assert.ok(g.box.width > 400, `a picture ${g.box.width} wide`);
    assert.equal(g.width, Math.round(g.box.width * g.ratio), "the canvas is stretched by the browser");
    assert.equal(g.height, Math.round(g.box.height * g.ratio), "the canvas is stretched by the browser");
  });

  await t.test("Alt+Right stays the browser's; nothing the user added, so leaving asks nothing", async () => {
    await page.locator("#screen").focus();
    await page.keyboard.down("Alt");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.up("Alt");
    assert.equal(await page.evaluate(() => window.keysSeen.filter((e) => e.key === "ArrowRight").at(-1).kept), false);
    let asked = false;
    page.on("dialog", (dialog) => { asked = true; dialog.accept(); });
    const closed = new Promise((resolve) => page.once("close", resolve));
    await page.close({ runBeforeUnload: true });
    await closed;
    assert.equal(asked, false);
  });

  await t.test("opened from disk, the page says how to serve it", async () => {
    const fromDisk = await context.newPage();
    await fromDisk.goto(`file://${path.resolve(pageDir, "kelmosa.html")}`);
    assert.match(await fromDisk.locator("#loading").textContent(), /must come from a web server.*tools\/web\.sh/);
    assert.ok(await fromDisk.locator("#loading").isVisible());
  });
});
