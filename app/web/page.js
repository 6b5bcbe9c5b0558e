// The page around the game (put before emscripten's own script): the canvas, the loading bar, the address's
// settings, the player's fingers and the motion sensor's tilt, sound and the page's hiding.
var Module = typeof Module !== "undefined" ? Module : {};
(function () {
  var params = new URLSearchParams(window.location.search);
  var ua = navigator.userAgent || "";
  var iOS = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1);
  var touchFirst = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
  // On a phone the game takes the phone's controls (the steering buttons, the wheel, tilt); elsewhere the
  // keyboard steers, as on the desktop. ?platform=android|ios|desktop says which.
  var platform = params.get("platform") || (iOS ? "ios" : touchFirst ? "android" : "desktop");
  var args = ["--platform", platform];
  if (params.has("scene")) args.push("--scene", params.get("scene"));
  Module.arguments = args;

  var canvas = document.getElementById("canvas");
  Module.canvas = canvas;
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    Module.gameEnded("The graphics were lost. Reload the page to play again.");
  }, false);

  var loading = document.getElementById("loading");
  var fill = document.getElementById("fill");
  var status = document.getElementById("status");
  // emscripten reports the packed files' download as "Downloading data... (done/total)".
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
    if (m) {
      fill.style.width = Math.round((100 * parseInt(m[1], 10)) / Math.max(1, parseInt(m[2], 10))) + "%";
      status.textContent = "Loading…";
    } else if (!text) {
      fill.style.width = "100%";
    }
  };
  // The game's functions (Module._delvecraft_*) are there as names from the start, but calling one before
  // the wasm is compiled throws: nothing calls them until the game has started (the wasm compiled, the
  // packed files and the browser's stored files loaded, the first frame on its way). The loading bar stays
  // until then.
  Module.gameRunning = false;
  Module.gameStarted = function () {
    Module.gameRunning = true;
    loading.style.display = "none";
  };
  Module.gameEnded = function (why) {
    Module.gameRunning = false;
    document.getElementById("endText").textContent =
      why ? "The game stopped: " + why : "Thanks for playing. Reload the page to play again.";
    document.getElementById("ended").style.display = "flex";
  };
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };

  // The motion sensor: acceleration including gravity, in the device's axes. The standard's sign (the push
  // that holds the device up, +9.8 on z lying face up) is Android's; iOS reports the pull instead.
  var sign = iOS ? -1 : 1;
  function screenAngle() {
    if (screen.orientation && typeof screen.orientation.angle === "number") return screen.orientation.angle;
    if (typeof window.orientation === "number") return window.orientation;
    return 0;
  }
  function onMotion(e) {
    var a = e.accelerationIncludingGravity;
    if (!a || a.x === null || !Module.gameRunning) return;
    Module._delvecraft_device_motion(sign * a.x, sign * a.y, sign * a.z, screenAngle());
  }
  var motionAsked = false;
  function listenForMotion() {
    if (motionAsked) return;
    motionAsked = true;
    window.addEventListener("devicemotion", onMotion);
  }
  // Some browsers (iOS) give the sensor only after the player allows it, asked from a touch.
  var needsPermission = typeof DeviceMotionEvent !== "undefined" &&
                        typeof DeviceMotionEvent.requestPermission === "function";
  if (!needsPermission) listenForMotion();

  // The first touch: the sensor's permission where it is asked for, and full screen in landscape on a phone.
  // Sound starts with it too (SDL resumes the browser's audio on the first touch, key or click).
  function firstTouch() {
    window.removeEventListener("touchend", firstTouch, true);
    if (needsPermission) {
      DeviceMotionEvent.requestPermission().then(function (state) {
        if (state === "granted") listenForMotion();
      }).catch(function () {});
    }
    if (touchFirst && document.documentElement.requestFullscreen && !document.fullscreenElement) {
      document.documentElement.requestFullscreen({ navigationUI: "hide" }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
      }).catch(function () {});
    }
  }
  window.addEventListener("touchend", firstTouch, true);

  // A hidden page plays nothing (the game also pauses: it sees the lost focus).
  document.addEventListener("visibilitychange", function () {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (document.visibilityState === "hidden") audio.suspend().catch(function () {});
    else audio.resume().catch(function () {});
  });
})();
