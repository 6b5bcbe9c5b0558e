// What the browser tests share: the built page served on the loopback address, headless chromium driven by
// puppeteer-core (software WebGL), and the game seen as a player sees it: the state dump, where a button is,
// a finger on the screen, the motion sensor.
const path = require("node:path");
const fs = require("node:fs");
const os = require("node:os");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const ROOT = path.resolve(__dirname, "../..");
const PAGE_DIR = process.env.DELVECRAFT_WEB_DIR || path.join(ROOT, "build/web");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const WIDTH = 960;
const HEIGHT = 540;

/** Serves the page on 127.0.0.1 at a free port; returns { url, close }. */
async function servePage() {
  const { serve } = await import(path.join(ROOT, "tools/web_serve.mjs"));
  const server = await serve(PAGE_DIR, "127.0.0.1", 0);
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

/** A fresh browser profile (kept across relaunches when passed again; removed when the tests end). */
const profiles = [];
function newProfile() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "delvecraft-web-"));
  profiles.push(dir);
  return dir;
}
process.on("exit", () => {
  for (const dir of profiles) fs.rmSync(dir, { recursive: true, force: true });
});

/** Headless chromium with WebGL drawn in software; `profile` keeps the browser's storage between launches. */
function launch(profile) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: "new",
    userDataDir: profile,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
           `--window-size=${WIDTH},${HEIGHT}`],
    defaultViewport: { width: WIDTH, height: HEIGHT, hasTouch: true, deviceScaleFactor: 1 },
  });
}

/**
 * Waits until `test(...args)` holds in the page (checked at each of the page's animation frames). An error
 * thrown by the check fails the wait at once with the page's message (puppeteer's own polling would stop
 * at it and wait out its timeout instead), and so does the game stopping (the page's end notice shown).
 */
async function waitInPage(page, test, { timeout = 60000, what = "the page's state" } = {}, ...args) {
  const handle = await page.waitForFunction((source, ...a) => {
    try {
      const ended = document.getElementById("ended");
      if (ended && ended.style.display === "flex") return { error: "the game stopped: " + ended.textContent };
      return new Function(`return (${source});`)()(...a) ? { ok: true } : false;
    } catch (e) {
      return { error: String((e && e.stack) || e) };
    }
  }, { timeout }, test.toString(), ...args).catch((e) => {
    throw new Error(`waiting for ${what}: ${e.message}`);
  });
  const result = await handle.jsonValue();
  if (result.error) throw new Error(`waiting for ${what}, the page threw: ${result.error}`);
}

/**
 * Opens the game's page with the address's settings and waits for its first frames. `beforeLoad(page)`
 * runs on the new tab before the address is loaded.
 */
async function openGame(browser, url, params = {}, { beforeLoad } = {}) {
  const query = new URLSearchParams(params).toString();
  const page = await browser.newPage();
  const problems = [];
  const log = [];
  page.on("pageerror", (e) => problems.push(e.message));
  page.on("console", (m) => {
    log.push(m.text());
    if (process.env.DELVECRAFT_WEB_CONSOLE) console.log("page:", m.text());
  });
  page.problems = problems;
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url + (query ? "?" + query : ""));
  // The page says when the game runs; its functions are not called before (they throw until the wasm is in).
  try {
    await waitInPage(page, () => typeof Module !== "undefined" && Module.gameRunning &&
                                   Module._delvecraft_frame_count() > 3,
                     { timeout: 60000, what: "the game's first frames" });
  } catch (e) {
    e.message += `; log: ${log.slice(-20).join(" | ")}; errors: ${problems.join(" | ")}`;
    throw e;
  }
  return page;
}

async function dump(page) {
  return JSON.parse(await page.evaluate(() => UTF8ToString(Module._delvecraft_dump())));
}

async function frameCount(page) {
  return page.evaluate(() => Module._delvecraft_frame_count());
}

/** Waits for `n` more frames of the game. */
async function frames(page, n) {
  const target = (await frameCount(page)) + n;
  await waitInPage(page, (t) => Module._delvecraft_frame_count() >= t, { what: `frame ${target}` }, target);
}

/** Runs frames until `test(dump)` holds, at most `limit` frames; returns the dump that satisfied it. */
async function until(page, test, limit = 600, what = "the expected state") {
  const start = await frameCount(page);
  let last;
  while ((await frameCount(page)) - start <= limit) {
    last = await dump(page);
    if (test(last)) return last;
    await frames(page, 1);
  }
  throw new Error(`no ${what} within ${limit} frames; last dump: ${JSON.stringify(last).slice(0, 2000)}`);
}

/** The button that calls `op`, in the page's CSS pixels: { x, y, w, h }, or null. */
async function button(page, op) {
  const at = await page.evaluate((o) => {
    const text = UTF8ToString(Module.ccall("delvecraft_button", "number", ["string"], [o]));
    const b = JSON.parse(text);
    if (!b) return null;
    const r = Module.canvas.getBoundingClientRect();
    const kx = r.width / b.width, ky = r.height / b.height;
    return { x: r.left + b.x * kx, y: r.top + b.y * ky, w: b.w * kx, h: b.h * ky };
  }, op);
  return at;
}

/** Waits until a button that calls `op` is shown, then taps its centre with a finger. */
async function tap(page, op) {
  let at = null;
  for (let i = 0; i < 300 && !at; ++i) {
    at = await button(page, op);
    if (!at) await frames(page, 1);
  }
  if (!at) throw new Error(`no button calls ${op}`);
  await page.touchscreen.tap(at.x, at.y);
  await frames(page, 2);
  return at;
}

/** The motion sensor's reading (acceleration including gravity, m/s², the device's axes). */
async function tilt(page, x, y, z) {
  await page.evaluate((a) => {
    window.dispatchEvent(new DeviceMotionEvent("devicemotion", {
      accelerationIncludingGravity: a, acceleration: { x: 0, y: 0, z: 0 }, interval: 16,
    }));
  }, { x, y, z });
}

/** The page's pixels as { width, height, at(x, y) -> [r, g, b] }, from a PNG screenshot. */
async function screenshot(page, file) {
  const png = await page.screenshot({ type: "png" });
  if (file) fs.writeFileSync(file, png);
  return decodePng(Buffer.from(png));
}

// 8-bit RGB or RGBA, not interlaced: what chromium writes.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString("ascii", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("unexpected PNG layout");
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error("unexpected PNG colour type " + data[9]);
    } else if (type === "IDAT") {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? px[y * stride + i - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? px[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + i] = v & 255;
    }
  }
  return {
    width, height,
    at(x, y) {
      const o = Math.round(y) * stride + Math.round(x) * channels;
      return [px[o], px[o + 1], px[o + 2]];
    },
  };
}

/** Gets past the level's first dialogs as a player does: OK on the objective, then a steering choice. */
async function enterLevel(page, steering) {
  await tap(page, "ObjectiveOk");
  await tap(page, `SwitchSteer(${steering})`);
}

module.exports = {
  WIDTH, HEIGHT, servePage, newProfile, launch, waitInPage, openGame, dump, frameCount, frames, until, button, tap,
  tilt, screenshot, enterLevel,
};
