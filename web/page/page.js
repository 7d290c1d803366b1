// The page around the viewer: loads the WebAssembly build into the canvas,
// sizes the canvas to the layout, shows what the viewer prints and what it
// shows in words, sends the keys of the keyboard, the key table and swipes,
// replays the view in the address, gives the address of the view shown, and
// saves its picture (PNG) and its model (glTF) as files.
(function () {
  'use strict';

  const canvas = document.getElementById('canvas');
  const output = document.getElementById('output');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const focusHint = document.getElementById('focus-hint');
  const link = document.getElementById('link');
  const linkNote = document.getElementById('link-note');
  const saveButton = document.getElementById('save');
  const modelButton = document.getElementById('model');
  const restartRow = document.getElementById('restart-row');
  const state = document.getElementById('state');
  const keyButtons = Array.from(document.querySelectorAll('#key-table button'));
  // The one-file page carries the module inside it; the five-file page loads
  // zorvel-peel.js (and its .wasm) from the server.
  const viewerCode = document.getElementById('viewer-code');

  const linkNoteText = linkNote.textContent;
  const arrows = {ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103};
  const swipeStretch = 20;  // CSS pixels of a swipe for one arrow press

  let started = false;  // the module is up and draws
  let running = false;  // and takes keys (not while the address is replayed)
  let promptShown = true;
  let keyRefused = false;  // the message says why the last key (or model) was refused
  let keyTextLimit = 0;
  let canvasSize = null;  // the canvas's size in device pixels, once laid out
  const stateRows = [];

  function say(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function setButtons(enabled) {
    for (const button of keyButtons.concat([saveButton, modelButton]))
      button.disabled = !enabled;
  }

  // ---- The address: keys=KEYS&angles=X,Y&spin=on|off ----
  //
  // Every part is optional; '&' separates them; each may come once. KEYS is
  // the key sequence, percent-encoded; X and Y are the spin angles in
  // degrees; spin says whether the spin runs. Anything else is refused in
  // words, and then nothing of the address is replayed.

  const numberPattern = /^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i;

  function quoted(text) {
    return '"' + (text.length > 24 ? text.slice(0, 24) + '…' : text) + '"';
  }

  function decoded(value) {
    try {
      return decodeURIComponent(value);
    } catch (e) {
      return null;
    }
  }

  // The view the address asks for ({keys: UTF-8 bytes, angles: [x, y] or
  // null, spin: 1, 0 or -1 for as the keys leave it}), or {error: words}.
  function readAddress() {
    const view = {keys: new Uint8Array(0), angles: null, spin: -1};
    const fragment = location.hash.replace(/^#/, '');
    if (fragment === '')
      return view;
    const seen = new Set();
    let position = 1;
    for (const part of fragment.split('&')) {
      const at = position;
      position += part.length + 1;
      const equals = part.indexOf('=');
      const name = part.slice(0, equals);
      const where = at === 1 ? 'The address begins with ' + quoted(part)
                             : "'&' at position " + (at - 1) + ' of the address is followed by ' + quoted(part);
      if (equals < 0 || !['keys', 'angles', 'spin'].includes(name))
        return {error: where + ', which is none of keys=, angles= and spin=; nothing was replayed.'};
      if (seen.has(name))
        return {error: "The address gives " + name + '= twice (again at position ' + at + '); nothing was replayed.'};
      seen.add(name);
      const value = decoded(part.slice(equals + 1));
      if (value === null)
        return {error: 'The ' + name + '= part of the address is not valid percent-encoding; none of it was replayed.'};
      if (name === 'keys') {
        view.keys = new TextEncoder().encode(value);
        if (view.keys.length > keyTextLimit)
          return {error: 'The key sequence in the address is ' + view.keys.length.toLocaleString('en') +
                         ' characters long; at most ' + keyTextLimit.toLocaleString('en') +
                         ' are accepted. None of it was replayed.'};
      } else if (name === 'angles') {
        const numbers = value.split(',');
        const angles = numbers.map(Number);
        if (numbers.length !== 2 || !numbers.every(n => numberPattern.test(n)) ||
            !angles.every(a => Math.abs(a) <= 360))
          return {error: 'The angles in the address, ' + quoted(value) + ', are not two numbers of degrees ' +
                         'from -360 to 360 (as in angles=12.5,-40); nothing was replayed.'};
        view.angles = angles;
      } else {
        if (value !== 'on' && value !== 'off')
          return {error: 'spin= in the address must be on or off, not ' + quoted(value) + '; nothing was replayed.'};
        view.spin = value === 'on' ? 1 : 0;
      }
    }
    return view;
  }

  // The shortest decimal that gives the angle back exactly (a float of the
  // viewer's): the link reopens the very picture it was taken from.
  function angleText(angle) {
    for (let digits = 1; digits < 9; ++digits) {
      const shorter = Number(angle.toPrecision(digits));
      if (Math.fround(shorter) === angle)
        return String(shorter);
    }
    return String(angle);
  }

  function viewAddress() {
    const parts = [];
    const keys = Module.ccall('pageKeySequence', 'string', [], []);
    if (keys !== '')
      parts.push('keys=' + encodeURIComponent(keys));
    const x = Module._pageAngleX(), y = Module._pageAngleY(), spinning = Module._pageSpinning();
    if (x !== 0 || y !== 0 || spinning)
      parts.push('angles=' + angleText(x) + ',' + angleText(y), 'spin=' + (spinning ? 'on' : 'off'));
    const base = location.href.replace(/#.*$/, '');
    return parts.length ? base + '#' + parts.join('&') : base;
  }

  // The link is written afresh whenever someone is about to take it (the
  // angles change with every frame of the spin), and a quarter of a second
  // after keys, so that a long run of keys costs no more than a few writings.
  // The key history itself is folded as keys come, in the module; its length
  // is known at once, and past the limit there is no link from that key on.
  function refreshLink() {
    if (!running)
      return;
    const length = Module._pageKeySequenceLength();
    if (length > keyTextLimit) {
      link.removeAttribute('href');
      linkNote.textContent = 'No link to this view: the keys pressed so far take ' +
          length.toLocaleString('en') + ' characters in the key syntax, and an address holds at most ' +
          keyTextLimit.toLocaleString('en') + '.';
      return;
    }
    link.href = viewAddress();
    linkNote.textContent = linkNoteText;
  }

  let linkQueued = false;
  function linkChanged() {
    if (Module._pageKeySequenceLength() > keyTextLimit) {
      refreshLink();
      return;
    }
    if (linkQueued)
      return;
    linkQueued = true;
    setTimeout(function () {
      linkQueued = false;
      refreshLink();
    }, 250);
  }

  // ---- The panel: the scene in the viewer's own words ----

  function showState() {
    const lines = Module.ccall('pageDescribeScene', 'string', [], []).split('\n');
    lines.pop();
    lines.forEach(function (line, index) {
      const [label, value] = line.split('\t');
      if (!stateRows[index]) {
        const row = {label: document.createElement('dt'), value: document.createElement('dd')};
        state.append(row.label, row.value);
        stateRows.push(row);
      }
      // Only what changed is written, so that a screen reader announces it alone.
      if (stateRows[index].label.textContent !== label)
        stateRows[index].label.textContent = label;
      if (stateRows[index].value.textContent !== value)
        stateRows[index].value.textContent = value;
    });
  }

  // ---- The viewer's life ----

  function stopViewer() {
    started = false;
    running = false;
    progress.hidden = true;
    try {
      Module._pageStopFrames();
    } catch (e) {
      // A module that has crashed may refuse even this; it draws no more anyway.
    }
    setButtons(false);
    canvas.blur();
    canvas.hidden = true;
    focusHint.hidden = true;
    restartRow.hidden = false;
  }

  function ended(status) {
    if (document.body.dataset.ended)
      return;
    document.body.dataset.ended = String(status);
    stopViewer();
    say('The viewer has ended (exit status ' + status + '). The button below starts it again.');
  }

  function crashed(error) {
    if (document.body.dataset.ended)
      return;
    document.body.dataset.ended = 'crashed';
    stopViewer();
    const reason = error instanceof Error ? error.name + ': ' + error.message : String(error);
    say('The viewer crashed (' + reason + '). The button below starts it again.');
    console.error(error);
  }

  function isExit(error) {
    return error !== null && typeof error === 'object' && error.name === 'ExitStatus';
  }

  // The canvas's drawing buffer follows its size on the page in device
  // pixels, so that the picture is sharp; the viewer's reshape hears of it
  // as of a resized window.
  function resizeViewer() {
    if (started && canvasSize && (canvas.width !== canvasSize[0] || canvas.height !== canvasSize[1]))
      Module._pageResize(canvasSize[0], canvasSize[1]);
  }

  // The address's keys are replayed a few tens of milliseconds at a time,
  // with frames drawn in between; a replay that takes longer than half a
  // second says how far it has got.
  function replayAddress(done) {
    const total = Module._pageReplayKeyCount();
    const began = performance.now();
    (function slice() {
      if (!started)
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
    keyTextLimit = Module._pageKeyTextLimit();
    started = true;
    resizeViewer();
    let view = readAddress();
    if (view.error) {
      say(view.error);
      view = {keys: new Uint8Array(0), angles: null, spin: -1};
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
      running = true;
      setButtons(true);
      showState();
      refreshLink();
      document.body.dataset.ready = 'true';
    });
  }

  // Sends one key to the viewer: a character code, or an arrow's GLUT code.
  function sendKey(code, special) {
    if (!running)
      return;
    if (promptShown) {
      promptShown = false;
      output.textContent = '';
    }
    let refusal;
    try {
      refusal = Module.ccall('pagePressKey', 'string', ['number', 'number'], [code, special ? 1 : 0]);
    } catch (e) {
      // Escape ends the program from inside the call; the exit handler has
      // told the page. Anything else is a crash.
      if (!isExit(e))
        crashed(e);
      return;
    }
    if (refusal !== '') {
      say('That key was refused: ' + refusal + '. The view stays as it was.');
      keyRefused = true;
      return;
    }
    if (keyRefused) {
      message.hidden = true;
      keyRefused = false;
    }
    showState();
    linkChanged();
  }

  function pressButton(button) {
    if (button.dataset.special)
      sendKey(Number(button.dataset.special), true);
    else if (button.dataset.key === 'Escape')
      sendKey(27, false);
    else
      sendKey(button.dataset.key.charCodeAt(0), false);
    if (running)
      canvas.focus();
  }

  // A key typed on the focused picture, as the window would receive it: the
  // character the key makes (so Shift+1 is '!', not '1'), Escape, or an
  // arrow. Tab is left to the page (to move on), and so are keys held with
  // Ctrl, Alt or Meta (the browser's own shortcuts); the viewer ignores all
  // other keys that have no character.
  function typedKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey)
      return null;
    if (event.key in arrows)
      return {code: arrows[event.key], special: true};
    if (event.key === 'Escape')
      return {code: 27, special: false};
    if (event.key.length === 1 && event.key >= ' ' && event.key <= '~')
      return {code: event.key.charCodeAt(0), special: false};
    return null;
  }

  // A file name after the view's keys, with what file systems refuse taken
  // out, and the ending given.
  function fileName(ending) {
    const keys = Module.ccall('pageKeySequence', 'string', [], []);
    let name = keys.replace(/<(\w+)>/g, '$1').replace(/\*/g, '×').replace(/[\\/:?"<>|~\x00-\x1f]/g, '_');
    if (name.length > 100)
      name = name.slice(0, 100) + '…';
    return (name === '' ? 'zorvel-peel' : 'zorvel-peel ' + name) + ending;
  }

  function download(blob, name) {
    const anchor = document.createElement('a');
    anchor.href = URL.createObjectURL(blob);
    anchor.download = name;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(function () { URL.revokeObjectURL(anchor.href); }, 60000);
  }

  // The picture as it is now, drawn again at once and read in the same
  // moment, as a PNG download.
  function savePicture() {
    if (!running)
      return;
    Module._pageDrawStill();
    const name = fileName('.png');
    canvas.toBlob(function (blob) { download(blob, name); }, 'image/png');
  }

  // The mesh on screen as a glTF file (.glb), made in the module by the
  // export tool's own code; its bytes leave the module's memory at once.
  // The model of a large mesh takes a second or more to make: the page says
  // so first, and lets the browser show it before the work begins.
  function downloadModel() {
    if (!running || !progress.hidden)
      return;
    progress.textContent = 'Making the model of the mesh on screen.';
    progress.hidden = false;
    requestAnimationFrame(function () { setTimeout(makeModel, 0); });
  }

  function makeModel() {
    if (!running)
      return;  // stopped meanwhile: stopping hid the progress
    let size;
    try {
      size = Module._pageMakeModel();
    } catch (e) {
      crashed(e);
      return;
    }
    progress.hidden = true;
    if (size < 0) {
      say('The model was not made: ' + Module.ccall('pageModelError', 'string', [], []) + '.');
      keyRefused = true;
      return;
    }
    const at = Module._pageModelBytes();
    const blob = new Blob([Module.HEAPU8.subarray(at, at + size)], {type: 'model/gltf-binary'});
    Module._pageReleaseModel();
    download(blob, fileName('.glb'));
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  function cannotStart(text) {
    canvas.hidden = true;
    focusHint.hidden = true;
    say(text);
  }

  setButtons(false);
  if (!viewerCode && location.protocol === 'file:') {
    cannotStart('This page cannot start from a file on the disk: browsers load its WebAssembly part ' +
                '(zorvel-peel.wasm) only from a web server. Open zorvel-peel.html from the same folder ' +
                'instead, which holds the whole viewer in one file, or serve this folder ' +
                '(scripts/run-web.sh does). ');
    const oneFile = document.createElement('a');
    oneFile.href = 'zorvel-peel.html';
    oneFile.textContent = 'Open zorvel-peel.html';
    message.append(oneFile);
    return;
  }
  if (!hasWebGL2()) {
    cannotStart('This browser cannot show the viewer: it offers no WebGL 2. ' +
                'Try a current Firefox, Chrome, Edge or Safari, or turn on hardware acceleration.');
    return;
  }

  // The page reads the keys itself, before the GLUT layer of the runtime
  // would (these listeners are added first, and GLUT's never sees an event):
  // keys reach the viewer only while the picture has the focus, so the rest
  // of the page keeps its own keys (Tab, Enter on a button). Touches on the
  // picture are swipes, read below from pointer events; GLUT would turn them
  // into mouse clicks.
  for (const type of ['keydown', 'keyup', 'touchstart', 'touchmove', 'touchend']) {
    window.addEventListener(type, function (event) {
      event.stopImmediatePropagation();
      if (type !== 'keydown' || event.target !== canvas)
        return;
      const key = typedKey(event);
      if (key) {
        event.preventDefault();
        sendKey(key.code, key.special);
      }
    }, true);
  }

  // A swipe on the picture is a run of arrow presses, one for every stretch
  // it goes up, down, left or right; a tap or a click gives it the focus.
  let swipe = null;
  canvas.addEventListener('pointerdown', function (event) {
    canvas.focus();
    if (event.button !== 0)
      return;
    swipe = {id: event.pointerId, x: event.clientX, y: event.clientY};
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch (e) {
      // The swipe still works while the pointer stays on the picture.
    }
  });
  canvas.addEventListener('pointermove', function (event) {
    if (!swipe || event.pointerId !== swipe.id)
      return;
    for (;;) {
      const dx = event.clientX - swipe.x, dy = event.clientY - swipe.y;
      if (dx >= swipeStretch) {
        swipe.x += swipeStretch;
        sendKey(arrows.ArrowRight, true);
      } else if (dx <= -swipeStretch) {
        swipe.x -= swipeStretch;
        sendKey(arrows.ArrowLeft, true);
      } else if (dy >= swipeStretch) {
        swipe.y += swipeStretch;
        sendKey(arrows.ArrowDown, true);
      } else if (dy <= -swipeStretch) {
        swipe.y -= swipeStretch;
        sendKey(arrows.ArrowUp, true);
      } else {
        break;
      }
    }
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
    canvas.addEventListener(type, function () { swipe = null; });

  canvas.addEventListener('focus', function () {
    focusHint.textContent = 'The keys go to the viewer.';
  });
  canvas.addEventListener('blur', function () {
    focusHint.textContent = 'Click or tap the picture, then press the keys in the table.';
  });
  for (const button of keyButtons)
    button.addEventListener('click', function () { pressButton(button); });
  saveButton.addEventListener('click', savePicture);
  modelButton.addEventListener('click', downloadModel);
  document.getElementById('restart').addEventListener('click', function () { location.reload(); });
  for (const type of ['pointerenter', 'pointerdown', 'focus', 'contextmenu', 'dragstart', 'click'])
    link.addEventListener(type, refreshLink);
  // Following a link to another view of this page changes only the address's
  // fragment; start again from it.
  window.addEventListener('hashchange', function () { location.reload(); });

  // Its size on the page (it has no border or padding) times the device
  // pixel ratio, when the layout moves it and when the ratio changes (zoom).
  function measureCanvas() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    canvasSize = [Math.max(1, Math.round(box.width * ratio)), Math.max(1, Math.round(box.height * ratio))];
    resizeViewer();
  }
  new ResizeObserver(measureCanvas).observe(canvas);
  window.addEventListener('resize', measureCanvas);

  window.Module = {
    canvas: canvas,
    print: function (text) { output.textContent += text + '\n'; },
    printErr: function (text) { console.warn(text); },
    postRun: [start],
    // exit() reaches the page here, and so does an error that stops the
    // module; onExit only while nothing is scheduled.
    quit: function (status, toThrow) {
      if (!isExit(toThrow)) {
        crashed(toThrow);
        return;
      }
      ended(status);
      throw toThrow;
    },
    onExit: ended,
    onAbort: function (what) {
      crashed(what ? String(what) : 'abort() without a reason');
    },
  };
  const script = document.createElement('script');
  if (viewerCode)
    script.textContent = viewerCode.textContent;
  else
    script.src = 'zorvel-peel.js';
  document.body.appendChild(script);
})();
