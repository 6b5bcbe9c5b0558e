// The level scene in a browser, played with fingers and the motion sensor as on a phone.
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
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

const driven = (d) => d.vehicle.vehicles.find((v) => v.index === d.vehicle.active);

test("a finger held on the accelerator drives the vehicle", async () => {
  const page = await web.openGame(browser, site.url, { scene: 5, platform: "android" });
  await web.enterLevel(page, 2);
  const still = driven(await web.dump(page));
  const pedal = await web.button(page, "RacePressed");
  assert.ok(pedal, "the accelerator is on screen");
  await page.touchscreen.touchStart(pedal.x, pedal.y);
  const p0 = still.position;
  const moved = (d) => Math.hypot(driven(d).position[0] - p0[0], driven(d).position[2] - p0[2]);
  const moving = await web.until(page, (d) => driven(d).yAxis > 0 && driven(d).speed > 2 && moved(d) > 3, 900,
                                 "the vehicle driven 3 m");
  assert.equal(driven(moving).direction, 1, "forwards");
  await page.touchscreen.touchEnd();
  await web.until(page, (d) => driven(d).yAxis === 0, 60, "the pedal let go");
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("tilting the phone steers, each way", async () => {
  const page = await web.openGame(browser, site.url, { scene: 5, platform: "android" });
  await web.enterLevel(page, 3);
  assert.equal((await web.dump(page)).hud.steering.isSteertilt, true);
  // The test page's screen is not turned (angle 0), so the device's x is the screen's: tipped towards its
  // right edge, the sensor reads the push that holds it up towards its left (-x).
  await web.tilt(page, -5, 0, 8.5);
  const right = await web.until(page, (d) => driven(d).xAxis > 0.2, 120, "steering right");
  await web.tilt(page, 5, 0, 8.5);
  const left = await web.until(page, (d) => driven(d).xAxis < -0.2, 120, "steering left");
  await web.tilt(page, 0, 0, 9.8);
  await web.until(page, (d) => Math.abs(driven(d).xAxis) < 0.05, 120, "steering straight");
  assert.ok(driven(right).xAxis > 0 && driven(left).xAxis < 0);
  await page.close();
});
