// Atlases kelmosa-cut wrote, drawn by Phaser and by PixiJS in a real Chromium: every
// frame of each must come out as the sprite kelmosa-cut cut, pixel for pixel through
// its palette, index 0 transparent.
// Arguments: the work folder engines_test.sh filled: the atlases named in ATLASES,
// their images, and whole/, the sprites each frame must show.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { readPng } from "../png.mjs";

const [workDir] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const modules = path.join(here, "..", "node_modules");
const ORIGIN = "http://engines.test";  // never looked up: every request is answered here
const FILES = {
  "/engines.html": path.join(here, "engines.html"),
  "/engines.js": path.join(here, "engines.js"),
  "/phaser.min.js": path.join(modules, "phaser", "dist", "phaser.min.js"),
  "/pixi.min.js": path.join(modules, "pixi.js", "dist", "pixi.min.js"),
};
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".json": "application/json", ".png": "image/png" };

// Each atlas: its data file, whether Phaser loads it as Aseprite's, and the engines
// that draw it. Phaser 4.3 gives a sprite a frame's box and not its turn, so it does
// not draw a turned frame upright, as kelmosa-cut(1) says: the atlases packed with
// --allow-rotation are for PixiJS, and Phaser must get exactly their turned frames
// wrong.
const BOTH = ["Phaser", "Pixi"];
const ATLASES = [
  { data: "sheet-texturepacker-hash.json", aseprite: false, engines: BOTH },
  { data: "sheet-texturepacker-array.json", aseprite: false, engines: BOTH },
  { data: "sheet-aseprite-hash.json", aseprite: true, engines: BOTH },
  { data: "sheet-aseprite-array.json", aseprite: true, engines: BOTH },
  { data: "packed-texturepacker-hash.json", aseprite: false, engines: BOTH },
  { data: "packed-aseprite-array.json", aseprite: true, engines: BOTH },
  { data: "turned-texturepacker-hash.json", aseprite: false, engines: ["Pixi"], turnedWrong: "Phaser" },
  { data: "turned-aseprite-hash.json", aseprite: true, engines: ["Pixi"], turnedWrong: "Phaser" },
];

// A frame named after a sprite file shows that file; one named after the sheet, the
// whole cell of that name.
const spriteOf = (name) => path.join(workDir, name.endsWith(".png") ? name : path.join("whole", `${name}.png`));

// Every frame at a place of its own, rows of them no wider than 512 pixels, two
// transparent pixels apart.
// The frames of the data: name, fields and PixiJS's key, which is an array's number.
const entriesOf = (data) => Array.isArray(data.frames) ? data.frames.map((f, k) => [f.filename, f, String(k)]) :
  Object.entries(data.frames).map(([name, f]) => [name, f, name]);

function laidOut(data) {
  const entries = entriesOf(data);
  const frames = [];
  let x = 2, y = 2, row = 0, width = 0;
  for (const [name, f, pixi] of entries) {
    const w = f.trimmed ? f.sourceSize.w : f.frame.w;
    const h = f.trimmed ? f.sourceSize.h : f.frame.h;
    if (x + w + 2 > 512) {
      x = 2;
      y += row + 2;
      row = 0;
    }
    // PixiJS keys an array's frames by their number
    const pivot = f.pivot ?? { x: 0, y: 0 };
    frames.push({ name, phaser: name, pixi, x, y, w, h, rotated: f.rotated, px: x + pivot.x * w, py: y + pivot.y * h });
    x += w + 2;
    row = Math.max(row, h);
    width = Math.max(width, x);
  }
  return { frames, width, height: y + row + 2 };
}

// Where a drawn frame first differs from its sprite, or null.
function difference(rgba, width, frame) {
  const sprite = readPng(fs.readFileSync(spriteOf(frame.name)));
  if (sprite.width !== frame.w || sprite.height !== frame.h) {
    return `the sprite is ${sprite.width}x${sprite.height}, the frame ${frame.w}x${frame.h}`;
  }
  for (let y = 0; y < frame.h; ++y) {
    for (let x = 0; x < frame.w; ++x) {
      const index = sprite.pixels[y * frame.w + x];
      const at = ((frame.y + y) * width + frame.x + x) * 4;
      const drawn = Array.from(rgba.subarray(at, at + 4));
      const want = index === 0 ? null : [...sprite.palette.subarray(index * 3, index * 3 + 3), 255];
      const same = want === null ? drawn[3] === 0 : drawn.every((v, k) => v === want[k]);
      if (!same) return `(${x},${y}) is ${drawn}, not index ${index} (${want ?? "transparent"})`;
    }
  }
  return null;
}

test("Phaser and PixiJS draw every frame as kelmosa-cut cut it", async (t) => {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
                                          args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
  t.after(() => browser.close());
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.route("**/*", (route) => {
    const url = new URL(route.request().url());
    const file = FILES[url.pathname] ?? path.join(workDir, decodeURIComponent(url.pathname));
    if (url.origin !== ORIGIN || !file.startsWith(path.sep) || !fs.existsSync(file)) return route.abort();
    return route.fulfill({ body: fs.readFileSync(file), contentType: TYPES[path.extname(file)] ?? "application/octet-stream" });
  });
  await page.goto(`${ORIGIN}/engines.html`);
  let rotated = 0;
  for (const atlas of ATLASES) {
    const data = JSON.parse(fs.readFileSync(path.join(workDir, atlas.data), "utf8"));
    const { frames, width, height } = laidOut(data);
    assert.ok(frames.length > 0, `${atlas.data} has no frames`);
    rotated += frames.filter((f) => f.rotated).length;
    // every frame of an atlas with pivots is placed by its pivot
    const pivots = entriesOf(data).every(([, f]) => f.pivot !== undefined);
    const spec = { image: data.meta.image, data: atlas.data, aseprite: atlas.aseprite, pivots, frames, width, height };
    // the frames an engine draws other than kelmosa-cut cut them, each with where
    const wrongIn = async (engine) => {
      const base64 = await page.evaluate(([name, s]) => window[`drawWith${name}`](s), [engine, spec]);
      const rgba = Buffer.from(base64, "base64");
      assert.equal(rgba.length, width * height * 4);
      return frames.map((f) => [f.name, difference(rgba, width, f)]).filter(([, why]) => why !== null);
    };
    for (const engine of atlas.engines) {
      await t.test(`${engine}: ${atlas.data}`, async () => {
        const wrong = await wrongIn(engine);
        assert.deepEqual(wrong, [], `${wrong.length} of ${frames.length} frames differ`);
        assert.deepEqual(errors, []);
      });
    }
    if (atlas.turnedWrong) {
      await t.test(`${atlas.turnedWrong}: ${atlas.data}, its turned frames alone not upright`, async () => {
        const wrong = (await wrongIn(atlas.turnedWrong)).map(([name]) => name);
        assert.deepEqual(wrong, frames.filter((f) => f.rotated).map((f) => f.name));
        assert.deepEqual(errors, []);
      });
    }
  }
  assert.ok(rotated > 0, "no atlas stores a frame turned: the engines' turning back is not tried");
});
