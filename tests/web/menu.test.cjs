// The page loads in a browser and shows the main menu; a finger on Play goes to mode selection.
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const os = require("node:os");
const web = require("./browser.cjs");

let site, browser;
before(async () => {
  site = await web.servePage();
  browser = await web.launch(web.newProfile());
});
after(async () => {
  await browser?.close();
  site?.close();
});

// Orange buttons over the site behind the menu.
const isButton = ([r, g, b]) => r > 200 && g > 120 && g < 210 && b < 90;

test("the main menu fills the page, with its buttons drawn where the game places them", async () => {
  const page = await web.openGame(browser, site.url, { scene: 1 });
  await web.frames(page, 10);
  const canvas = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  assert.deepEqual(canvas, { x: 0, y: 0, w: web.WIDTH, h: web.HEIGHT });
  const shot = await web.screenshot(page, path.join(os.tmpdir(), "delvecraft-web-menu.png"));
  for (const op of ["PlayClicked", "SettingBtn", "ExitBtn", "MoreApps", "feedBack", "ProLink", "PrivacyPolicy"]) {
    const b = await web.button(page, op);
    assert.ok(b, `a button calls ${op}`);
    // Inside the button, left of its label; and just outside its left edge.
    const inside = shot.at(b.x - b.w * 0.4, b.y);
    const outside = shot.at(b.x - b.w / 2 - 6, b.y);
    assert.ok(isButton(inside), `${op}'s button at ${b.x},${b.y} shows ${inside}`);
    assert.ok(!isButton(outside), `beside ${op}'s button: ${outside}`);
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("a finger on Play goes to mode selection", async () => {
  const page = await web.openGame(browser, site.url, { scene: 1, platform: "android" });
  assert.equal((await web.dump(page)).scene, 1);
  await web.tap(page, "PlayClicked");
  const d = await web.until(page, (s) => s.scene === 2, 300, "mode selection");
  assert.equal(d.scene, 2);
  assert.ok(await web.button(page, "Career"), "mode selection offers the career");
  await page.close();
});

test("a motion sensor reporting while the page loads troubles nothing", async () => {
  // A browser that gives the sensor without asking (this chromium asks, from a touch), reporting from the
  // moment the page opens, long before the game is in.
  const page = await web.openGame(browser, site.url, { scene: 1, platform: "android" }, {
    beforeLoad: (p) => p.evaluateOnNewDocument(() => {
      delete DeviceMotionEvent.requestPermission;
      (function report() {
        window.dispatchEvent(new DeviceMotionEvent("devicemotion", {
          accelerationIncludingGravity: { x: 0, y: 0, z: 9.8 }, acceleration: { x: 0, y: 0, z: 0 }, interval: 16,
        }));
        if (!(window.Module && Module.gameRunning)) setTimeout(report, 0);
      })();
    }),
  });
  await web.frames(page, 10);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("loading")).display), "none");
  assert.deepEqual(page.problems, []);
  await page.close();
});
