// The page side of the browser build (prepended to index.js): the game's options from the
// page's address, saves copied to IndexedDB, the loading bar, and a plain message when the
// page cannot run. Everything else is the game's C++.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  function showMessage(text) {
    var loading = document.getElementById('loading');
    if (loading) loading.style.display = 'none';
    var box = document.getElementById('message');
    if (box && box.style.display !== 'flex') {
      box.textContent = text;
      box.style.display = 'flex';
    }
    console.error('ricochet: ' + text);
  }
  Module.ricochetShowMessage = showMessage;

  if (!document.createElement('canvas').getContext('webgl2')) {
    showMessage('Ricochet needs WebGL 2, which this browser does not offer. ' +
      'Try a current Chrome, Firefox or Safari.');
    throw new Error('no WebGL 2');
  }

  // ?autoplay&levels=2&seed=7&trace  ->  --autoplay --levels=2 --seed=7 --trace=-
  // ("trace" with no value prints the trace to the console).
  Module.arguments = [];
  location.search.replace(/^\?/, '').split('&').forEach(function (pair) {
    if (!pair) return;
    var eq = pair.indexOf('=');
    var decode = function (s) { return decodeURIComponent(s.replace(/\+/g, ' ')); };
    var key = decode(eq < 0 ? pair : pair.slice(0, eq)).replace(/^-+/, '');
    var value = eq < 0 ? '' : decode(pair.slice(eq + 1));
    if (!key) return;
    if (key === 'trace' && value === '') value = '-';
    Module.arguments.push('--' + key + (eq < 0 && value === '' ? '' : '=' + value));
  });

  var canvas = document.getElementById('canvas');
  Module.canvas = canvas;
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    showMessage('The graphics were lost. Reload the page to go on playing.');
  });
  // No scrolling, pinch-zoom or double-tap zoom of the page while playing.
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
  document.addEventListener('dblclick', function (e) { e.preventDefault(); });

  // The loading bar: the data package reports "(done/total)" bytes; the wasm counts as one
  // more dependency.
  var fill = document.getElementById('loading-fill');
  var totalDeps = 0;
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m && fill) fill.style.width = Math.min(100, 90 * (+m[1]) / (+m[2])) + '%';
  };
  Module.monitorRunDependencies = function (left) {
    totalDeps = Math.max(totalDeps, left);
    if (left === 0 && fill) fill.style.width = '95%';
  };
  Module.ricochetFirstFrame = function () {
    var loading = document.getElementById('loading');
    if (loading) loading.style.display = 'none';
  };
  Module.onAbort = function (what) {
    showMessage('Ricochet could not start (' + what + '). Check the connection and reload the page.');
  };
  window.addEventListener('error', function (e) {
    var text = String((e && e.message) || e);
    if (/NetworkError|Failed to fetch|404|403|500|abort/i.test(text) || !Module.calledRun)
      showMessage('Ricochet could not be loaded (' + text + '). Check the connection and reload the page.');
  });
  window.addEventListener('unhandledrejection', function (e) {
    if (!Module.calledRun)
      showMessage('Ricochet could not be loaded (' + (e.reason && e.reason.message || e.reason) +
        '). Check the connection and reload the page.');
  });

  // Saves: /save lives in memory and is copied to IndexedDB shortly after each store commit
  // and whenever the page is hidden or left. If the browser refuses storage (private mode,
  // quota), the game goes on and says so once; what IndexedDB already holds is never
  // overwritten by a folder that could not be loaded from it.
  var saves = {
    enabled: false,
    inFlight: false,
    again: false,
    timer: 0,
    warned: false,
    refuse: function (what, err) {
      if (!this.warned) console.warn('ricochet: saves are not kept by this browser (' + what + ': ' + err + ')');
      this.warned = true;
    },
    flush: function () {
      if (!this.enabled) return;
      if (this.timer) { clearTimeout(this.timer); this.timer = 0; }
      if (this.inFlight) { this.again = true; return; }
      this.inFlight = true;
      var self = this;
      FS.syncfs(false, function (err) {
        self.inFlight = false;
        if (err) self.refuse('storing', err);
        if (self.again) { self.again = false; self.flush(); }
      });
    },
    committed: function () {
      if (!this.enabled || this.timer) return;
      var self = this;
      this.timer = setTimeout(function () { self.timer = 0; self.flush(); }, 250);
    }
  };
  Module.ricochetSaves = saves;
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') saves.flush();
  });
  window.addEventListener('pagehide', function () { saves.flush(); });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/save');
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, '/save');
    } catch (err) {
      saves.refuse('opening', err);
      return;
    }
    addRunDependency('ricochet-saves');
    FS.syncfs(true, function (err) {
      if (err) saves.refuse('loading', err);
      else saves.enabled = true;
      removeRunDependency('ricochet-saves');
    });
  });
})();
