// The level scene's frame rate in headless chromium (WebGL 2 in software, SwiftShader) against the native
// build drawing with OpenGL ES (--gles, llvmpipe) under Xvfb, at the same size, one after the other in the
// same run; and the page's download size.
// Usage: node bench/web/level_fps.cjs NATIVE_PROGRAM   (make web-bench builds both and runs it)
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const web = require("../../tests/web/browser.cjs");

const native = path.resolve(process.argv[2] || "build/release/app/delvecraft");
const SECONDS = 8;

// Native: the same scene drawn as fast as it goes (the screenshot mode draws without vsync); two runs of
// different lengths, so start-up cancels out of the difference.
function nativeFps() {
  const run = (frames) => {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), "delvecraft-fps-"));
    const began = process.hrtime.bigint();
    execFileSync("xvfb-run", ["-a", "-s", `-screen 0 ${web.WIDTH}x${web.HEIGHT}x24`, native, "--gles",
                              "--size", `${web.WIDTH}x${web.HEIGHT}`, "--scene", "5", "--data-dir", data,
                              "--screenshot", path.join(data, "shot.png"), "--frames", String(frames)],
                 { stdio: "ignore", env: { ...process.env, SDL_AUDIODRIVER: "dummy" } });
    return Number(process.hrtime.bigint() - began) / 1e9;
  };
  const short = 30, long = 30 + 60 * SECONDS;
  const a = run(short), b = run(long);
  return (long - short) / (b - a);
}

// The browser: the page's own frame loop (the display's animation frames) counted over a few seconds.
async function webFps() {
  const site = await web.servePage();
  const browser = await web.launch(web.newProfile());
  try {
    const page = await web.openGame(browser, site.url, { scene: 5 });
    await web.frames(page, 60);
    return await page.evaluate((s) => new Promise((done) => {
      const f0 = Module._delvecraft_frame_count(), t0 = performance.now();
      setTimeout(() => done((Module._delvecraft_frame_count() - f0) / ((performance.now() - t0) / 1000)), s * 1000);
    }), SECONDS);
  } finally {
    await browser.close();
    site.close();
  }
}

(async () => {
  const dir = process.env.DELVECRAFT_WEB_DIR || path.resolve(__dirname, "../../build/web");
  const size = (f) => fs.statSync(path.join(dir, f)).size;
  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const files = ["index.wasm", "index.js", "index.data", "index.html"];
  console.log("page download: " + files.map((f) => `${f} ${kib(size(f))}`).join(", ") +
              `; total ${kib(files.reduce((t, f) => t + size(f), 0))}`);
  const w = await webFps();
  const n = nativeFps();
  console.log(`level scene at ${web.WIDTH}x${web.HEIGHT}: browser ${w.toFixed(1)} fps, native --gles ` +
              `${n.toFixed(1)} fps; browser/native ${(w / n).toFixed(2)}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
