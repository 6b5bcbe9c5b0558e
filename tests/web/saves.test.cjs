// The save store lives in the browser's storage: a value stored in one visit is there in the next, even when
// the browser is gone the moment the game has gone on after storing it.
const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const web = require("./browser.cjs");

let site;
const open = [];
after(async () => {
  for (const b of open) await b.close().catch(() => {});
  site?.close();
});

async function visit(profile) {
  site ??= await web.servePage();
  const browser = await web.launch(profile);
  open.push(browser);
  const page = await web.openGame(browser, site.url, { scene: 1, platform: "android" });
  return { browser, page };
}

// The main menu's sound toggle stores "sound" (1 off, 0 on) as the player touches it.
async function toggleSound(page) {
  await web.tap(page, "SettingBtn");
  await web.tap(page, "SoundBtn");
}

test("a setting changed in one visit is there when the browser comes back", async () => {
  const profile = web.newProfile();
  const first = await visit(profile);
  assert.equal((await web.dump(first.page)).prefs.sound, 0);
  await toggleSound(first.page);
  assert.equal((await web.dump(first.page)).prefs.sound, 1);
  await first.browser.close();

  const second = await visit(profile);
  assert.equal((await web.dump(second.page)).prefs.sound, 1);
  await toggleSound(second.page);
  await second.browser.close();

  const third = await visit(profile);
  assert.equal((await web.dump(third.page)).prefs.sound, 0);
  await third.browser.close();
});

test("a save the game has gone on from survives the browser killed at once", async () => {
  const profile = web.newProfile();
  const first = await visit(profile);
  await web.tap(first.page, "SettingBtn");
  const at = await web.button(first.page, "SoundBtn");
  // The finger lifts and, as soon as a frame has run after the store took the value, the browser is killed
  // (no tab closing, no shutdown: nothing gets a chance to flush anything later).
  await first.page.touchscreen.touchStart(at.x, at.y);
  await first.page.touchscreen.touchEnd();
  await first.page.evaluate(() => new Promise((done) => {
    const stored = () => JSON.parse(UTF8ToString(Module._delvecraft_dump())).prefs.sound === 1;
    let storedAt = -1;
    (function poll() {
      const frame = Module._delvecraft_frame_count();
      if (storedAt < 0 && stored()) storedAt = frame;
      if (storedAt >= 0 && frame > storedAt) return done();
      setTimeout(poll, 0);
    })();
  }));
  first.browser.process().kill("SIGKILL");
  await new Promise((done) => first.browser.process().once("exit", done));
  open.splice(open.indexOf(first.browser), 1);

  const second = await visit(profile);
  assert.equal((await web.dump(second.page)).prefs.sound, 1);
  await second.browser.close();
});
