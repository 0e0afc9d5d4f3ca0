// Runs inside the game's module before it starts: saves, sound unlock, tilt, the first tap's
// requests (motion permission, fullscreen, landscape), the wake lock and the back button.
(function () {
  var SAVE_ROOT = '/libsdl';  // SDL's preference folder in the browser is /libsdl/ORG/APP/

  // ---- saves: IndexedDB behind the preference folder; a browser without storage plays on
  // One sync at a time, the first read from storage included: a sync asked for meanwhile runs
  // once the one in flight is done.
  var storage = false, syncing = false, again = false;
  function sync() {
    if (syncing) { again = true; return; }
    if (!storage) return;
    syncing = true;
    var done = false;
    function over() {
      if (done) return;
      done = true;
      syncing = false;
      if (again) { again = false; sync(); }
    }
    try { FS.syncfs(false, over); } catch (e) { over(); }
  }
  Module.grimbeakSync = sync;
  Module.grimbeakSaved = function () { return !syncing && !again; };  // every write is in storage
  // A failed IndexedDB request reaches the engine's storage layer as success without a result
  // (the error is lost on the way), which it then reads as a list of files: "Cannot read
  // properties of undefined (reading 'entries')". Such an answer is made the error it is, so
  // the sync ends cleanly and the next one tries again.
  function guard(name) {
    if (typeof IDBFS === 'undefined' || !IDBFS[name]) return;
    var inner = IDBFS[name];
    IDBFS[name] = function (arg, callback) {
      var answered = false;
      return inner.call(IDBFS, arg, function (err, result) {
        if (answered) return;
        answered = true;
        if (!err && !result) err = new Error('storage gave no answer');
        callback(err, result);
      });
    };
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    guard('getDB');
    guard('getRemoteSet');
    try { FS.mkdir(SAVE_ROOT); } catch (e) {}
    var ok = false;
    try { ok = typeof indexedDB !== 'undefined' && indexedDB !== null && typeof IDBFS !== 'undefined'; } catch (e) { ok = false; }
    if (!ok) return;
    try { FS.mount(IDBFS, {}, SAVE_ROOT); } catch (e) { return; }
    addRunDependency('grimbeak-saves');
    var done = false, t0 = Date.now();
    Module.grimbeakStorage = 'waiting';
    function finish(works, why) {
      if (done) return;
      done = true;
      storage = works;
      Module.grimbeakStorage = works ? 'ok' : why;  // for the tests: how start-up found the storage
      Module.grimbeakStorageMs = Date.now() - t0;
      if (!works && !syncing) keepInMemory();
      removeRunDependency('grimbeak-saves');
    }
    function keepInMemory() {  // storage refused (a private window): keep the saves in memory only
      try { FS.unmount(SAVE_ROOT); } catch (e) {}
      try { FS.mkdir(SAVE_ROOT); } catch (e) {}
    }
    syncing = true;  // the first read counts as a sync: none may start before it ends
    try {
      FS.syncfs(true, function (err) {
        syncing = false;
        if (done && !storage) {
          // it answered after the game had given up waiting and started from memory: the
          // storage stays out of play for this visit
          again = false;
          return;
        }
        finish(!err, 'refused');
        if (again) { again = false; sync(); }
      });
    } catch (e) { syncing = false; finish(false, 'refused'); }
    setTimeout(function () { finish(false, 'timeout'); }, 4000);  // a storage that never answers
  });
  Module.preRun.push(function () {
    // every finished save (written to a temporary file, then renamed over the old one) is synced
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var r = rename.apply(FS, arguments);
      if (String(to).indexOf(SAVE_ROOT + '/') === 0) { sync(); askToKeep(to); }
      return r;
    };
  });
  // Browsers may clear a site's storage when space runs short (Safari after seven days without
  // a visit): once the save holds a won match, the page asks for its storage to be kept, once a
  // visit, and logs the answer.
  var askedToKeep = false;
  Module.grimbeakPersisted = null;  // the answer: true, false, or null before any question
  function askToKeep(path) {
    if (askedToKeep || !storage) return;
    var text = '';
    try { text = FS.readFile(path, { encoding: 'utf8' }); } catch (e) { return; }
    if (!/^(eagle|shark|camel|penguin|kangaroo|elephant|panda|monkey|bull|lion)=\s*\+?0*[1-9]/m.test(text)) return;
    askedToKeep = true;
    var st = navigator.storage;
    if (!st || !st.persist) { console.log('grimbeak: this browser cannot be asked to keep the saves'); return; }
    (st.persisted ? st.persisted() : Promise.resolve(false)).then(function (already) {
      return already ? true : st.persist();
    }).then(function (granted) {
      Module.grimbeakPersisted = !!granted;
      console.log('grimbeak: storage kept for the saves: ' + (granted ? 'granted' : 'refused'));
    }, function (e) {
      Module.grimbeakPersisted = false;
      console.log('grimbeak: storage kept for the saves: refused (' + e + ')');
    });
  }
  // No extra sync when the page is hidden or left: every write is already synced as it is made,
  // and WebKit keeps a page that is left for another address in its back-forward cache frozen
  // with any storage transaction it had just started, which leaves IndexedDB unanswered for the
  // next page of the site (its start-up then waited out the storage limit and saved nothing).

  // ---- sound: unlocked by the first touchend, click or key; silent while the page is hidden
  function audioContext() {
    return (Module.SDL2 && Module.SDL2.audioContext) || null;
  }
  var unlocked = false;
  function unlockAudio() {
    var ctx = audioContext();
    if (!ctx) return;
    unlocked = true;
    if (ctx.state === 'suspended' && !document.hidden) {
      Module.grimbeakAudioAsked = (Module.grimbeakAudioAsked || 0) + 1;  // for the tests
      ctx.resume().catch(function () {});
    }
  }
  document.addEventListener('visibilitychange', function () {
    var ctx = audioContext();
    if (!ctx) return;
    if (document.hidden) { if (ctx.state === 'running') ctx.suspend().catch(function () {}); }
    else if (unlocked && ctx.state === 'suspended') ctx.resume().catch(function () {});
  });
  Module.grimbeakAudioState = function () { var c = audioContext(); return c ? c.state : 'none'; };

  // ---- tilt: the sideways angle depends on how the screen is turned. Worked out as the desktop's
  // accelerometer path does: gravity's part along the screen's right-hand side, full tilt at 90 degrees.
  var motion = { active: false, refused: false, tilt: 0, asked: false };
  Module.grimbeakMotion = motion;
  function screenAngle() {
    var a = (screen.orientation && typeof screen.orientation.angle === 'number') ? screen.orientation.angle
            : (typeof window.orientation === 'number' ? window.orientation : 0);
    return ((a % 360) + 360) % 360;
  }
  addEventListener('deviceorientation', function (ev) {
    if (ev.beta === null || ev.gamma === null || ev.beta === undefined || ev.gamma === undefined) return;
    var b = ev.beta * Math.PI / 180, g = ev.gamma * Math.PI / 180;
    // "up" in the device's own (portrait) axes, as an accelerometer reads it
    var ux = -Math.sin(g) * Math.cos(b), uy = Math.sin(b);
    var alongRight;
    switch (screenAngle()) {
      case 90: alongRight = -uy; break;   // turned to the left: the screen's right is the device's bottom
      case 270: alongRight = uy; break;   // turned to the right
      case 180: alongRight = -ux; break;
      default: alongRight = ux; break;
    }
    motion.active = true;
    motion.tilt = Math.max(-1, Math.min(1, -alongRight));
  });

  // ---- the first tap: motion permission (iOS), else fullscreen and the landscape lock
  var firstTapDone = false;
  function firstTap() {
    if (firstTapDone) return;
    firstTapDone = true;
    var DOE = window.DeviceOrientationEvent;
    if (DOE && typeof DOE.requestPermission === 'function') {
      motion.asked = true;
      try {
        DOE.requestPermission().then(function (answer) {
          if (answer !== 'granted') { motion.refused = true; motion.active = false; }
        }, function () { motion.refused = true; motion.active = false; });
      } catch (e) { motion.refused = true; }
      return;  // one tap allows one such request
    }
    var el = document.documentElement;
    var phone = matchMedia('(pointer: coarse)').matches;
    if (phone && el.requestFullscreen && !document.fullscreenElement) {
      el.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }, function () {});
    }
  }
  function gesture() { unlockAudio(); firstTap(); takeLockSoon(); }
  function takeLockSoon() { setTimeout(function () { if (Module.grimbeakTakeLock) Module.grimbeakTakeLock(); }, 0); }
  addEventListener('touchend', gesture, true);
  addEventListener('click', gesture, true);
  addEventListener('keydown', gesture, true);

  // ---- the screen kept on during play
  var wantLock = false, lock = null;
  function takeLock() {
    if (!wantLock || lock || document.hidden || !navigator.wakeLock) return;
    navigator.wakeLock.request('screen').then(function (l) {
      lock = l;
      l.addEventListener('release', function () { lock = null; });
    }, function () {});
  }
  Module.grimbeakWakeLock = function (on) {
    wantLock = on;
    if (on) takeLock();
    else if (lock) { lock.release().catch(function () {}); lock = null; }
  };
  document.addEventListener('visibilitychange', takeLock);
  Module.grimbeakHasWakeLock = function () { return !!lock; };
  Module.grimbeakTakeLock = takeLock;

  // ---- Android's back button: a history "back" arrives as the back key, held long enough to
  // quit a level (the quit control needs two seconds of holding); in the menus, which go back
  // when the key is let go, a short press
  var backTimer = null;
  function back() {
    if (!Module._grimbeak_back_key) return;
    var hold = Module._grimbeak_back_holds && !Module._grimbeak_back_holds() ? 150 : 2300;
    Module._grimbeak_back_key(1);
    clearTimeout(backTimer);
    backTimer = setTimeout(function () { Module._grimbeak_back_key(0); }, hold);
  }
  // The extra history entry is made on a gesture (browsers skip entries made without one when
  // going back), and again on the next gesture after each back press.
  var armed = false;
  function arm() {
    if (armed) return;
    armed = true;
    try { history.pushState({ grimbeak: 'game' }, ''); } catch (e) {}
  }
  addEventListener('popstate', function () {
    if (!armed) return;
    armed = false;
    back();
  });
  addEventListener('touchend', arm, true);
  addEventListener('click', arm, true);
  addEventListener('keydown', arm, true);

  // ---- the drawing size: every frame draws all of the canvas's backing store, and a phone
  // without a fast GPU path (software WebGL) pays for each pixel: the store holds at most about
  // a 1280 x 800 screen's worth whatever the device-pixel ratio (the page scales it up), and
  // less where frames are measured to come slowly. The game sizes its canvas from the ratio it
  // reads, so it reads the capped one.
  // While the game runs, the gaps between the page's frames are watched: when the median of 45
  // frames is over 40 ms, the store shrinks to 0.6 of its pixels (never below the page's own CSS
  // pixels) and the game is told the size changed (its taps follow the canvas). The size found
  // is kept for the next visit; a later visit that holds 60 frames a second for 20 s at a
  // reduced size tries one step more the time after.
  var MAX_DRAW_PIXELS = 1280 * 800;
  var STEP = 0.6, SLOW_MS = 40, FAST_MS = 20, KEEP = 'grimbeak-draw-pixels';
  var drawPixels = MAX_DRAW_PIXELS, adapt = true;
  try {
    var kept = Number(localStorage.getItem(KEEP));
    if (kept > 0) drawPixels = Math.min(MAX_DRAW_PIXELS, kept);
  } catch (e) {}
  try {  // a test tab may fix it (drawpixels=N in the address): no adapting then
    if (sessionStorage.getItem('grimbeak-test') === '1') {
      var m = /[?&]drawpixels=(\d+)/.exec(location.search);
      if (m) { drawPixels = MAX_DRAW_PIXELS = Math.max(1, Number(m[1])); adapt = false; }
    }
  } catch (e) {}
  Module.grimbeakMaxDrawPixels = MAX_DRAW_PIXELS;
  Module.grimbeakDrawPixels = function () { return drawPixels; };
  Module.grimbeakDrawChanges = [];  // for the figures: [time, pixels] of each change
  var realRatio = function () { return 1; };
  try {
    var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
              Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio');
    var fixed = window.devicePixelRatio || 1;
    realRatio = function () {
      var r = own && own.get ? own.get.call(window) : fixed;
      return (typeof r === 'number' && r > 0) ? r : 1;
    };
    Module.grimbeakRealPixelRatio = realRatio;
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: function () {
        var r = realRatio(), css = Math.max(1, innerWidth * innerHeight);
        return css * r * r > drawPixels ? Math.max(Math.min(1, r), Math.sqrt(drawPixels / css)) : r;
      }
    });
  } catch (e) { adapt = false; }
  function keep(px) { try { localStorage.setItem(KEEP, String(Math.round(px))); } catch (e) {} }
  var gaps = [], last = 0, settle = 60, fastSince = 0, raised = false;
  function watch(now) {
    requestAnimationFrame(watch);
    var started = Module.timing && Module.timing.firstFrame && Module.grimbeakWebGL;
    if (!started || document.hidden) { last = 0; return; }
    var gap = last ? now - last : 0;
    last = now;
    if (!gap) return;
    if (settle > 0) { settle--; return; }  // the first frames after a start or a change
    gaps.push(gap);
    if (gaps.length < 45) return;
    var sorted = gaps.slice().sort(function (a, b) { return a - b; }), median = sorted[sorted.length >> 1];
    gaps = [];
    var css = Math.max(1, innerWidth * innerHeight), r = realRatio();
    var now_px = Math.min(drawPixels, css * r * r);
    if (median > SLOW_MS && now_px > css * 1.05) {
      drawPixels = Math.max(css, now_px * STEP);
      keep(drawPixels);
      fastSince = 0;
      settle = 30;
      Module.grimbeakDrawChanges.push([Math.round(now), Math.round(drawPixels)]);
      dispatchEvent(new Event('resize'));  // the game reads the new ratio and sizes its canvas
    } else if (median <= FAST_MS && drawPixels < MAX_DRAW_PIXELS && !raised) {
      fastSince = fastSince || now;
      if (now - fastSince > 20000) { raised = true; keep(Math.min(MAX_DRAW_PIXELS, drawPixels / STEP)); }
    } else {
      fastSince = 0;
    }
  }
  if (adapt) requestAnimationFrame(watch);
})();
