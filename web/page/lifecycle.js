// The viewer's life: loading the module (showing how far the download has
// got), starting it with the view of the address, stopping it when it ends
// or crashes, and starting it afresh without reloading the page.
import {readAddress, refreshLink} from './address.js';
import {focusHint, loading, spinHint, loadingBar, loadingText, message, output, progress, restartRow,
        viewerCode} from './elements.js';
import {cannotStart, say, setButtons, showState} from './panel.js';
import {attachCanvas, forgetPointers, setPicture, showPicture} from './pointer.js';
import {state} from './state.js';

// The viewer started last, until the page lets go of it: its module, its
// canvas, whether its runtime ran main() and whether it has exited.
let viewerNow = null;

// Listeners the runtime adds to the window and the document (the window
// system's keys and mouse, the browser helpers' pointer lock, its timers'
// messages) would stay there after it stops, and each would keep the whole
// module alive, its heap among it. The page adds its own before the first
// start (noteRuntimeListeners is called last); whatever is added to the two
// later is the running viewer's, and goes when it is let go of.
const runtimeListeners = [];

export function noteRuntimeListeners() {
  for (const target of [window, document]) {
    const add = target.addEventListener;
    target.addEventListener = function (type, listener, options) {
      runtimeListeners.push([target, type, listener, options]);
      return add.call(target, type, listener, options);
    };
  }
}

// A stopped viewer gives back what it holds: its runtime ends (its timers
// and the window system's listeners with it), its listeners leave the page,
// its WebGL context is lost on purpose (browsers keep only a few, and would
// free it only when they collect the canvas), and neither the page nor the
// old canvas keeps a reference to its module, so that its heap is freed
// with it.
function releaseViewer(viewer) {
  if (!viewer || viewerNow !== viewer)
    return;
  viewerNow = null;
  if (viewer.ran && !viewer.exited) {
    try {
      viewer.module._pageEnd();
    } catch (e) {
      // Its exit status, thrown to end the call; or a module that has crashed.
    }
  }
  for (const [target, type, listener, options] of runtimeListeners.splice(0))
    target.removeEventListener(type, listener, options);
  const gl = viewer.canvas.getContext('webgl2');
  const lose = gl && gl.getExtension('WEBGL_lose_context');
  if (lose)
    lose.loseContext();
  // The runtime hangs its own on the canvas too (its context's record, a
  // getContext of its own): anything that still holds the canvas (a
  // selection, a test's reference) would hold the module through them.
  for (const key of Object.keys(viewer.canvas))
    delete viewer.canvas[key];
  for (const key of Object.keys(viewer.module))
    delete viewer.module[key];
  if (window.Module === viewer.module)
    delete window.Module;
}

function stopViewer() {
  state.started = false;
  state.running = false;
  progress.hidden = true;
  try {
    Module._pageStopFrames();
  } catch (e) {
    // A module that has crashed may refuse even this; it draws no more anyway.
  }
  setButtons(false);
  state.canvas.blur();
  focusHint.hidden = true;
  spinHint.hidden = true;
  restartRow.hidden = false;
  // Not at once: the stop may come from inside the module (Escape's exit).
  const viewer = viewerNow;
  setTimeout(function () { releaseViewer(viewer); }, 0);
}

function ended(status) {
  if (document.body.dataset.ended)
    return;
  document.body.dataset.ended = String(status);
  stopViewer();
  say('The viewer has ended (exit status ' + status + '). The button below starts it again.');
}

export function crashed(error) {
  if (document.body.dataset.ended)
    return;
  document.body.dataset.ended = 'crashed';
  stopViewer();
  const reason = error instanceof Error ? error.name + ': ' + error.message : String(error);
  say('The viewer crashed (' + reason + '). The button below starts it again.');
  console.error(error);
}

export function isExit(error) {
  return error !== null && typeof error === 'object' && error.name === 'ExitStatus';
}

// The canvas's drawing buffer follows its size on the page in device
// pixels, so that the picture is sharp; the viewer's reshape hears of it
// as of a resized window.
function resizeViewer() {
  const size = state.canvasSize;
  if (state.started && size && (state.canvas.width !== size[0] || state.canvas.height !== size[1]))
    Module._pageResize(size[0], size[1]);
}

// Its size on the page (it has no border or padding) times the device
// pixel ratio, when the layout moves it and when the ratio changes (zoom).
function measureCanvas() {
  const box = state.canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  state.canvasSize = [Math.max(1, Math.round(box.width * ratio)), Math.max(1, Math.round(box.height * ratio))];
  resizeViewer();
}
const canvasObserver = new ResizeObserver(measureCanvas);

export function watchCanvasSize() {
  canvasObserver.observe(state.canvas);
  window.addEventListener('resize', measureCanvas);
}

// The address's keys are replayed a few tens of milliseconds at a time,
// with frames drawn in between; a replay that takes longer than half a
// second says how far it has got.
function replayAddress(done) {
  const total = Module._pageReplayKeyCount();
  const began = performance.now();
  (function slice() {
    if (!state.started)
      return;
    const until = performance.now() + 40;
    let status = 0;
    try {
      while (status === 0 && performance.now() < until)
        status = Module._pageContinueReplay();
    } catch (e) {
      crashed(e);
      return;
    }
    if (status === 0) {
      if (performance.now() - began > 500) {
        progress.textContent = 'Replaying the keys in the address: ' +
            Module._pageReplayedKeys().toLocaleString('en') + ' of ' + total.toLocaleString('en') + ' keys.';
        progress.hidden = false;
      }
      setTimeout(slice, 0);
      return;
    }
    progress.hidden = true;
    done(status === 1 ? '' : 'The keys in the address were replayed up to key ' +
         (Module._pageReplayedKeys() + 1).toLocaleString('en') + ' of ' + total.toLocaleString('en') +
         ', which was refused: ' + Module.ccall('pageReplayError', 'string', [], []) +
         '. The picture shows the keys before it.');
  })();
}

function start() {
  state.keyTextLimit = Module._pageKeyTextLimit();
  state.started = true;
  resizeViewer();
  let view = readAddress(state.launchedFragment);
  if (view.error) {
    say(view.error);
    view = {keys: new Uint8Array(0), angles: null, spin: -1, picture: null, peel: null};
  }
  // The keys go to the heap, never to the module's stack.
  const address = Module._pageAddressBuffer(view.keys.length);
  Module.HEAPU8.set(view.keys, address);
  const error = Module.ccall('pageStart', 'string', [], []);
  if (error !== '') {
    say('The key sequence in the address was not replayed: ' + error + '.');
    view.angles = null;
    view.spin = -1;
  }
  replayAddress(function (refusal) {
    if (refusal !== '')
      say(refusal);
    else if (view.angles || view.spin >= 0)
      Module._pageSetView(view.angles ? view.angles[0] : Module._pageAngleX(),
                          view.angles ? view.angles[1] : Module._pageAngleY(), view.spin);
    if (refusal === '' && view.peel !== null && Module._pageSetPeel(view.peel) !== 0)
      say('The peel position in the address was not taken: ' +
          Module.ccall('pagePeelRefusal', 'string', [], []) + '.');
    // The view holds even when the keys were refused: it is the picture's, not the scene's.
    if (view.picture)
      setPicture(false, view.picture.zoom, view.picture.shift[0], view.picture.shift[1]);
    state.running = true;
    setButtons(true);
    showState();
    showPicture();
    refreshLink();
    document.body.dataset.ready = 'true';
    hideLoadingAtFirstFrame();
  });
}

// The loading indicator stays until the viewer has drawn its first frame.
function hideLoadingAtFirstFrame() {
  if (!state.started)
    return;
  if (Module._pageFrameCount() > 0)
    loading.hidden = true;
  else
    requestAnimationFrame(hideLoadingAtFirstFrame);
}

// The WebAssembly file, fetched with its progress shown (the five-file
// page; the one-file page has it inside already). A module replaced while
// its file was on the way (a new address, a new start) is let go of: its
// instance is never made, and its failure is not the page's.
function fetchModule(imports, success, current) {
  fetch('zorvel-peel.wasm').then(function (response) {
    if (!response.ok)
      throw new Error('zorvel-peel.wasm: HTTP status ' + response.status);
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !total)
      return response.arrayBuffer();
    loadingBar.max = total;
    const reader = response.body.getReader();
    const bytes = new Uint8Array(total);
    let received = 0;
    return (function read() {
      return reader.read().then(function (chunk) {
        if (chunk.done)
          return bytes.buffer.slice(0, received);
        if (received + chunk.value.length > total)
          throw new Error('zorvel-peel.wasm is longer than its Content-Length');
        bytes.set(chunk.value, received);
        received += chunk.value.length;
        loadingBar.value = received;
        loadingText.textContent = 'Loading the viewer: ' + Math.round(received / 1024).toLocaleString('en') +
                                  ' of ' + Math.round(total / 1024).toLocaleString('en') + ' KB';
        return read();
      });
    })();
  }).then(function (buffer) {
    if (!current())
      return null;
    loadingText.textContent = 'Starting the viewer…';
    loadingBar.removeAttribute('value');
    return WebAssembly.instantiate(buffer, imports);
  }).then(function (result) {
    if (result && current())
      success(result.instance, result.module);
  }).catch(function (error) {
    if (!current())
      return;
    loading.hidden = true;
    cannotStart('The viewer could not be loaded (' + error.message + '). Reload the page to try again.');
  });
  return {};
}

// Starts the viewer: a fresh module on a fresh canvas (the old canvas's
// WebGL context belongs to the module before), with the view of the
// address fragment given, which also goes into the address bar. Nothing is
// reloaded. A module still running stops its frames first.
export function launch(fragment) {
  state.launches += 1;
  state.launchedFragment = fragment;
  if (state.launches > 1) {
    const address = location.href.replace(/#.*$/, '') + (fragment ? '#' + fragment : '');
    if (address !== location.href)
      history.replaceState(null, '', address);
    releaseViewer(viewerNow);
    state.started = false;
    state.running = false;
    setButtons(false);
    delete document.body.dataset.ready;
    delete document.body.dataset.ended;
    message.hidden = true;
    progress.hidden = true;
    restartRow.hidden = true;
    output.textContent = '';
    state.promptShown = true;
    state.keyRefused = false;
    forgetPointers();
    const fresh = state.canvas.cloneNode(false);
    fresh.removeAttribute('style');
    fresh.hidden = false;
    canvasObserver.unobserve(state.canvas);
    state.canvas.replaceWith(fresh);
    state.canvas = fresh;
    attachCanvas(state.canvas);
    canvasObserver.observe(state.canvas);
    focusHint.hidden = false;
  }
  state.resumeFragment = fragment;
  loadingText.textContent = 'Loading the viewer…';
  loadingBar.removeAttribute('value');
  loading.hidden = false;
  // Two starts in one task (two address changes at once) load one module,
  // the last one's.
  const launched = state.launches;
  setTimeout(function () {
    if (state.launches === launched)
      loadModule();
  }, 0);
}

// The runtime's script defines one function, createZorvelPeel, and runs
// nothing itself; each start makes a module of its own with it. All of a
// module's runtime state (its heap, its timers, whether it has exited) is
// its own, so a module that was stopped can never end or stall the one
// started after it. The script is run once, on the first start.
function withFactory(then) {
  if (typeof window.createZorvelPeel === 'function') {
    then();
    return;
  }
  const script = document.createElement('script');
  if (viewerCode) {
    script.textContent = viewerCode.textContent;
    document.body.appendChild(script);
    script.remove();
    then();
    return;
  }
  script.src = 'zorvel-peel.js';
  script.addEventListener('load', function () {
    script.remove();
    then();
  });
  script.addEventListener('error', function () {
    cannotStart('The viewer could not be loaded (zorvel-peel.js did not load). Reload the page to try again.');
  });
  document.body.appendChild(script);
}

function loadModule() {
  // What the module tells the page (its output, its end, a crash) counts
  // only until the next start: a module stopped for a new start may still
  // run out its last timer and exit.
  const launch = state.launches;
  const current = () => state.launches === launch;
  const whileCurrent = (handle) => function (...args) {
    if (current())
      handle(...args);
  };
  const viewer = {module: null, canvas: state.canvas, ran: false, exited: false};
  const module = {
    canvas: state.canvas,
    // What it prints while starting is its prompt, which the page puts in
    // its own words (panel.js); what it prints later (why a build failed)
    // is shown as it is.
    print: whileCurrent(function (text) {
      if (state.started)
        output.textContent += text + '\n';
    }),
    printErr: function (text) { console.warn(text); },
    // The runtime stays up between frames, with nothing scheduled while the
    // picture is still; Escape's exit reaches quit below, and the runtime
    // ends when the page lets go of it (releaseViewer).
    noExitRuntime: true,
    // A module replaced while it was loading never runs main().
    preRun: [function () {
      if (!current())
        module.addRunDependency('replaced before it started');
    }],
    postRun: [function () { viewer.ran = true; }, whileCurrent(start)],
    // exit() reaches the page here, and so does an error that stops the
    // module; onExit only when the page ends the runtime.
    quit: function (status, toThrow) {
      if (!isExit(toThrow)) {
        if (current())
          crashed(toThrow);
        return;
      }
      if (current())
        ended(status);
      throw toThrow;
    },
    onExit: function (status) {
      viewer.exited = true;
      if (current())
        ended(status);
    },
    onAbort: whileCurrent(function (what) {
      crashed(what ? String(what) : 'abort() without a reason');
    }),
  };
  if (!viewerCode)
    module.instantiateWasm = (imports, success) => fetchModule(imports, success, current);
  viewer.module = module;
  viewerNow = viewer;
  window.Module = module;
  withFactory(whileCurrent(function () { window.createZorvelPeel(module); }));
}

export function hasWebGL2() {
  try {
    return !!document.createElement('canvas').getContext('webgl2');
  } catch (e) {
    return false;
  }
}
