// The page around the viewer: loads the WebAssembly build into the canvas
// (showing how far the download has got), sizes the canvas to the layout,
// shows what the viewer prints and what it shows in words, sends the keys of
// the keyboard, the key table and the control bar, turns the fruit as the
// pointer drags it, zooms and fits the picture, replays the view in the
// address, copies the address of the view shown, saves its picture (PNG) and
// its models (glTF, and 3MF for printing) as files, and starts the viewer
// afresh, as it was or as at start-up, without reloading the page.
(function () {
  'use strict';

  let canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const viewer = document.getElementById('viewer');
  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const output = document.getElementById('output');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const focusHint = document.getElementById('focus-hint');
  const link = document.getElementById('link');
  const linkNote = document.getElementById('link-note');
  const saveButton = document.getElementById('save');
  const modelButton = document.getElementById('model');
  const printButton = document.getElementById('print-model');
  const spinButton = document.getElementById('spin');
  const fitButton = document.getElementById('fit');
  const restartRow = document.getElementById('restart-row');
  const state = document.getElementById('state');
  // The key table's buttons and the bar's that press a key.
  const keyButtons = Array.from(document.querySelectorAll('#key-table button, #bar button[data-key]'));
  const viewButtons = ['fit', 'zoom-in', 'zoom-out', 'fullscreen', 'start-over']
      .map(id => document.getElementById(id));
  // The one-file page carries the module inside it; the five-file page loads
  // zorvel-peel.js (and its .wasm) from the server.
  const viewerCode = document.getElementById('viewer-code');

  const linkNoteText = linkNote.textContent;
  const arrows = {ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103};
  // A drag turns the fruit by this many degrees for every CSS pixel it goes.
  const dragDegrees = 0.5;
  // One step of zoom (the buttons, PageUp and PageDown, 100 pixels of wheel).
  const zoomStep = 1.25;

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
    for (const button of keyButtons.concat([saveButton, modelButton, printButton], viewButtons))
      button.disabled = !enabled;
  }

  // ---- The address: keys=KEYS&angles=X,Y&spin=on|off&view=fit|window ----
  //
  // Every part is optional; '&' separates them; each may come once. KEYS is
  // the key sequence, percent-encoded; X and Y are the spin angles in
  // degrees; spin says whether the spin runs. The picture is fitted to the
  // model (view=fit, as when left out), the window's own (view=window), or
  // magnified by Z about its centre and then shifted by X,Y, in halves of
  // the picture's width and height, up positive (zoom=Z&shift=X,Y; either
  // may be left out: no zoom, no shift). Anything else is refused in words,
  // and then nothing of the address is replayed.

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

  function numbers(value, count) {
    const texts = value.split(',');
    return texts.length === count && texts.every(n => numberPattern.test(n)) ? texts.map(Number) : null;
  }

  const addressParts = ['keys', 'angles', 'spin', 'view', 'zoom', 'shift'];

  // The view the address asks for ({keys: UTF-8 bytes, angles: [x, y] or
  // null, spin: 1, 0 or -1 for as the keys leave it, picture: null for
  // fitted or {zoom, shift: [x, y]}}), or {error: words}.
  function readAddress(fragment) {
    const view = {keys: new Uint8Array(0), angles: null, spin: -1, picture: null};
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
      if (equals < 0 || !addressParts.includes(name))
        return {error: where + ', which is none of keys=, angles=, spin=, view=, zoom= and shift=; ' +
                       'nothing was replayed.'};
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
        const angles = numbers(value, 2);
        if (!angles || !angles.every(a => Math.abs(a) <= 360))
          return {error: 'The angles in the address, ' + quoted(value) + ', are not two numbers of degrees ' +
                         'from -360 to 360 (as in angles=12.5,-40); nothing was replayed.'};
        view.angles = angles;
      } else if (name === 'spin') {
        if (value !== 'on' && value !== 'off')
          return {error: 'spin= in the address must be on or off, not ' + quoted(value) + '; nothing was replayed.'};
        view.spin = value === 'on' ? 1 : 0;
      } else if (name === 'view') {
        if (value !== 'fit' && value !== 'window')
          return {error: 'view= in the address must be fit or window, not ' + quoted(value) +
                         '; nothing was replayed.'};
        if (value === 'window')
          view.picture = {zoom: 1, shift: [0, 0]};
      } else if (name === 'zoom') {
        const zoom = numbers(value, 1);
        const [least, most] = zoomBounds();
        if (!zoom || !(zoom[0] >= least && zoom[0] <= most))
          return {error: 'The zoom in the address, ' + quoted(value) + ', is not a number from ' + least +
                         ' to ' + most + ' (as in zoom=1.5); nothing was replayed.'};
        view.picture = {zoom: zoom[0], shift: view.picture ? view.picture.shift : [0, 0]};
      } else {
        const shift = numbers(value, 2);
        if (!shift)
          return {error: 'The shift in the address, ' + quoted(value) + ', is not two numbers ' +
                         '(halves of the picture, as in shift=0.25,-0.5); nothing was replayed.'};
        view.picture = {zoom: view.picture ? view.picture.zoom : 1, shift: shift};
      }
    }
    if (seen.has('view') && (seen.has('zoom') || seen.has('shift')))
      return {error: 'The address gives view= and also zoom= or shift=: one view at a time; nothing was replayed.'};
    return view;
  }

  // The shortest decimal that gives the float back exactly (an angle, the
  // zoom or a shift, all floats in the module): the link reopens the very
  // picture it was taken from.
  function floatText(value) {
    for (let digits = 1; digits < 9; ++digits) {
      const shorter = Number(value.toPrecision(digits));
      if (Math.fround(shorter) === value)
        return String(shorter);
    }
    return String(value);
  }

  function viewFragment() {
    const address = viewAddress();
    const at = address.indexOf('#');
    return at < 0 ? '' : address.slice(at + 1);
  }

  function viewAddress() {
    const parts = [];
    const keys = Module.ccall('pageKeySequence', 'string', [], []);
    if (keys !== '')
      parts.push('keys=' + encodeURIComponent(keys));
    const x = Module._pageAngleX(), y = Module._pageAngleY(), spinning = Module._pageSpinning();
    if (x !== 0 || y !== 0 || spinning)
      parts.push('angles=' + floatText(x) + ',' + floatText(y), 'spin=' + (spinning ? 'on' : 'off'));
    const picture = currentPicture();
    if (!picture.fit) {
      if (picture.zoom === 1 && picture.shiftX === 0 && picture.shiftY === 0)
        parts.push('view=window');
      else
        parts.push('zoom=' + floatText(picture.zoom),
                   'shift=' + floatText(picture.shiftX) + ',' + floatText(picture.shiftY));
    }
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
    // The note changes back only with the address: a "Copied" note stays
    // while the link is the one copied.
    const address = viewAddress();
    if (link.href !== address) {
      link.href = address;
      linkNote.textContent = linkNoteText;
    }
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
    spinButton.setAttribute('aria-pressed', Module._pageSpinning() ? 'true' : 'false');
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
      if (stateRows[index].value.textContent !== value) {
        stateRows[index].value.textContent = value;
        stateRows[index].value.title = value;  // the whole of it, where the row's width cuts it short
      }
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
    let view = readAddress(launchedFragment);
    if (view.error) {
      say(view.error);
      view = {keys: new Uint8Array(0), angles: null, spin: -1, picture: null};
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
      // The view holds even when the keys were refused: it is the picture's, not the scene's.
      if (view.picture)
        setPicture(false, view.picture.zoom, view.picture.shift[0], view.picture.shift[1]);
      running = true;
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
    if (!started)
      return;
    if (Module._pageFrameCount() > 0)
      loading.hidden = true;
    else
      requestAnimationFrame(hideLoadingAtFirstFrame);
  }

  // Sends one key to the viewer: a character code, or an arrow's GLUT code.
  function sendKey(code, special) {
    if (!running)
      return;
    if (promptShown) {
      promptShown = false;
      output.textContent = '';
    }
    // Escape ends the viewer: what it showed is kept, for starting it again as it was.
    if (code === 27 && !special)
      resumeFragment = viewFragment();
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
    if (code === 27 && !special)
      return;  // Escape ended the viewer (as it does, with its exit status)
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

  // ---- The picture: fitted to the model, or zoomed and shifted ----
  //
  // The bridge keeps the picture transform (a magnification about the
  // picture's centre, then a shift in halves of its width and height, up
  // positive) and fits it to the model on every rebuild and resize while
  // fitted. Zooming about the centre scales the shift with the picture.

  function zoomBounds() {
    return [Module._pageMinZoom(), Module._pageMaxZoom()];
  }

  function currentPicture() {
    return {fit: Module._pagePictureFit() !== 0, zoom: Module._pagePictureZoom(),
            shiftX: Module._pagePictureShiftX(), shiftY: Module._pagePictureShiftY()};
  }

  function showPicture() {
    fitButton.setAttribute('aria-pressed', currentPicture().fit ? 'true' : 'false');
  }

  function setPicture(fit, zoom, shiftX, shiftY) {
    Module._pageSetPicture(fit ? 1 : 0, zoom, shiftX, shiftY);
    showPicture();
  }

  function zoomBy(factor) {
    if (!running)
      return;
    const picture = currentPicture();
    const [least, most] = zoomBounds();
    const zoom = Math.min(most, Math.max(least, picture.zoom * factor));
    const scale = zoom / picture.zoom;
    setPicture(false, zoom, picture.shiftX * scale, picture.shiftY * scale);
    linkChanged();
  }

  // A shift by CSS pixels on the picture, the pointer's way.
  function shiftBy(dx, dy) {
    if (!running)
      return;
    const picture = currentPicture();
    const box = canvas.getBoundingClientRect();
    setPicture(false, picture.zoom, picture.shiftX + 2 * dx / box.width, picture.shiftY - 2 * dy / box.height);
    linkChanged();
  }

  function fitPicture() {
    if (!running)
      return;
    setPicture(true, 1, 0, 0);
    linkChanged();
  }

  // ---- Drag to turn ----
  //
  // The angles stay within one turn either way, as a link's must.
  function wrapAngle(angle) {
    return angle % 360;
  }

  // A drag turns the fruit with the pointer: sideways about its own axis,
  // up and down about the horizontal one, the near side following. It sets
  // the two angles as a link does, and leaves the spin's speeds and its
  // switch alone: a running spin goes on from where the drag leaves it.
  function turnBy(dx, dy) {
    if (!running || (dx === 0 && dy === 0))
      return;
    Module._pageSetView(wrapAngle(Module._pageAngleX() + dy * dragDegrees),
                        wrapAngle(Module._pageAngleY() + dx * dragDegrees), -1);
    linkChanged();
  }

  function pressButton(button) {
    if (button.dataset.special)
      sendKey(Number(button.dataset.special), true);
    else if (button.dataset.key === 'Escape')
      sendKey(27, false);
    else
      sendKey(button.dataset.key.charCodeAt(0), false);
    // The keys typed next go to the picture; the page stays where it is.
    if (running)
      canvas.focus({preventScroll: true});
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
  // forPrinting: closed solids as a .3mf (made as the export tool makes it),
  // or else the mesh as drawn, as a .glb.
  function downloadModel(forPrinting) {
    if (!running || !progress.hidden)
      return;
    progress.textContent = forPrinting ? 'Making the model for printing of the mesh on screen.'
                                       : 'Making the model of the mesh on screen.';
    progress.hidden = false;
    requestAnimationFrame(function () { setTimeout(function () { makeModel(forPrinting); }, 0); });
  }

  function makeModel(forPrinting) {
    if (!running)
      return;  // stopped meanwhile: stopping hid the progress
    let size;
    try {
      size = forPrinting ? Module._pageMakePrintModel() : Module._pageMakeModel();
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
    const blob = new Blob([Module.HEAPU8.subarray(at, at + size)],
                          {type: forPrinting ? 'model/3mf' : 'model/gltf-binary'});
    Module._pageReleaseModel();
    download(blob, fileName(forPrinting ? '.3mf' : '.glb'));
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  function cannotStart(text) {
    loading.hidden = true;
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
  // picture are drags and pinches, read below from pointer events; GLUT would turn them
  // into mouse clicks.
  for (const type of ['keydown', 'keyup', 'touchstart', 'touchmove', 'touchend']) {
    window.addEventListener(type, function (event) {
      event.stopImmediatePropagation();
      if (type !== 'keydown' || event.target !== canvas)
        return;
      // The picture's own keys: zoom in and out by a step, and fit.
      const pictureKeys = {PageUp: function () { zoomBy(zoomStep); }, PageDown: function () { zoomBy(1 / zoomStep); },
                           Home: fitPicture};
      if (event.key in pictureKeys && !(event.ctrlKey || event.altKey || event.metaKey)) {
        event.preventDefault();
        pictureKeys[event.key]();
        return;
      }
      const key = typedKey(event);
      if (key) {
        event.preventDefault();
        sendKey(key.code, key.special);
      }
    }, true);
  }

  // The pointers on the picture: one turns the fruit (or, with Shift or a
  // button other than the first, shifts the picture); two pinch, zooming by
  // the change of their distance and shifting with their middle. A tap
  // gives the picture the focus; two taps in a row fit the picture.
  const pointers = new Map();
  let lastTap = null;
  const tapMoves = 6;        // CSS pixels a tap may wander
  const doubleTapTime = 400;  // milliseconds between the two taps of a double tap

  function pinchOf() {
    const [a, b] = Array.from(pointers.values());
    return {distance: Math.hypot(a.x - b.x, a.y - b.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2};
  }

  function attachCanvas(target) {
    target.addEventListener('pointerdown', function (event) {
      target.focus({preventScroll: true});
      if (event.pointerType === 'mouse' && event.button > 2)
        return;
      event.preventDefault();
      pointers.set(event.pointerId, {x: event.clientX, y: event.clientY, startX: event.clientX,
                                     startY: event.clientY, time: event.timeStamp,
                                     shifts: event.shiftKey || event.button === 1 || event.button === 2});
      try {
        target.setPointerCapture(event.pointerId);
      } catch (e) {
        // The drag still works while the pointer stays on the picture.
      }
    });
    target.addEventListener('pointermove', function (event) {
      const pointer = pointers.get(event.pointerId);
      if (!pointer)
        return;
      const pinch = pointers.size === 2 ? pinchOf() : null;
      const dx = event.clientX - pointer.x, dy = event.clientY - pointer.y;
      pointer.x = event.clientX;
      pointer.y = event.clientY;
      if (pinch) {
        const now = pinchOf();
        if (pinch.distance > 0 && now.distance > 0)
          zoomBy(now.distance / pinch.distance);
        shiftBy(now.x - pinch.x, now.y - pinch.y);
      } else if (pointers.size === 1) {
        if (pointer.shifts)
          shiftBy(dx, dy);
        else
          turnBy(dx, dy);
      }
    });
    for (const type of ['pointerup', 'pointercancel']) {
      target.addEventListener(type, function (event) {
        const pointer = pointers.get(event.pointerId);
        if (!pointer)
          return;
        const alone = pointers.size === 1;
        pointers.delete(event.pointerId);
        const tap = type === 'pointerup' && alone &&
            Math.hypot(event.clientX - pointer.startX, event.clientY - pointer.startY) <= tapMoves;
        if (!tap) {
          lastTap = null;
          return;
        }
        if (lastTap && event.timeStamp - lastTap.time <= doubleTapTime &&
            Math.hypot(event.clientX - lastTap.x, event.clientY - lastTap.y) <= 4 * tapMoves) {
          lastTap = null;
          fitPicture();
        } else {
          lastTap = {time: event.timeStamp, x: event.clientX, y: event.clientY};
        }
      });
    }
    target.addEventListener('lostpointercapture', function (event) { pointers.delete(event.pointerId); });
    target.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    // The wheel zooms the picture, not the page: a step for every 100 pixels.
    target.addEventListener('wheel', function (event) {
      event.preventDefault();
      const pixels = event.deltaY * (event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 800 : 1);
      zoomBy(Math.pow(zoomStep, -pixels / 100));
    }, {passive: false});
    target.addEventListener('focus', function () {
      focusHint.textContent = 'The keys go to the viewer.';
    });
    target.addEventListener('blur', function () {
      focusHint.textContent = 'Click the picture, then press the keys in the table.';
    });
  }
  attachCanvas(canvas);

  for (const button of keyButtons)
    button.addEventListener('click', function () { pressButton(button); });
  saveButton.addEventListener('click', savePicture);
  modelButton.addEventListener('click', function () { downloadModel(false); });
  printButton.addEventListener('click', function () { downloadModel(true); });
  fitButton.addEventListener('click', function () { fitPicture(); canvas.focus({preventScroll: true}); });
  document.getElementById('zoom-in').addEventListener('click', function () { zoomBy(zoomStep); });
  document.getElementById('zoom-out').addEventListener('click', function () { zoomBy(1 / zoomStep); });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('start-over').addEventListener('click', function () { launch(''); });
  document.getElementById('restart').addEventListener('click', function () { launch(resumeFragment); });
  link.addEventListener('click', function (event) {
    event.preventDefault();
    copyLink();
  });
  for (const type of ['pointerenter', 'pointerdown', 'focus', 'contextmenu', 'dragstart'])
    link.addEventListener(type, refreshLink);
  // Following a link to another view of this page changes only the address's
  // fragment; the viewer starts afresh from it.
  window.addEventListener('hashchange', function () { launch(location.hash.replace(/^#/, '')); });

  function toggleFullscreen() {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else if (viewer.requestFullscreen)
      viewer.requestFullscreen().catch(function (e) { say('Fullscreen was refused: ' + e.message); });
  }
  document.addEventListener('fullscreenchange', function () {
    document.getElementById('fullscreen').setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false');
  });

  // "Copy link": the address of the view shown, into the clipboard and the
  // address bar (without loading anything).
  function copyLink() {
    refreshLink();
    if (!running || !link.hasAttribute('href'))
      return;
    const address = link.href;
    history.replaceState(null, '', address);
    const copied = function () {
      linkNote.textContent = 'Copied the link to this view; it is in the address bar too.';
    };
    const notCopied = function () {
      linkNote.textContent = 'The browser did not let the page copy the link; it is in the address bar.';
    };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(address).then(copied, notCopied);
    else
      notCopied();
  }

  // Its size on the page (it has no border or padding) times the device
  // pixel ratio, when the layout moves it and when the ratio changes (zoom).
  function measureCanvas() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    canvasSize = [Math.max(1, Math.round(box.width * ratio)), Math.max(1, Math.round(box.height * ratio))];
    resizeViewer();
  }
  const canvasObserver = new ResizeObserver(measureCanvas);
  canvasObserver.observe(canvas);
  window.addEventListener('resize', measureCanvas);

  // The WebAssembly file, fetched with its progress shown (the five-file
  // page; the one-file page has it inside already).
  function fetchModule(imports, success) {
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
      loadingText.textContent = 'Starting the viewer…';
      loadingBar.removeAttribute('value');
      return WebAssembly.instantiate(buffer, imports);
    }).then(function (result) {
      success(result.instance, result.module);
    }).catch(function (error) {
      loading.hidden = true;
      cannotStart('The viewer could not be loaded (' + error.message + '). Reload the page to try again.');
    });
    return {};
  }

  // The address the viewer was started from (without '#'), and the view it
  // showed when Escape ended it, for starting it again as it was.
  let launchedFragment = location.hash.replace(/^#/, '');
  let resumeFragment = '';
  let launches = 0;

  // Starts the viewer: a fresh module on a fresh canvas (the old canvas's
  // WebGL context belongs to the module before), with the view of the
  // address fragment given, which also goes into the address bar. Nothing is
  // reloaded. A module still running stops its frames first.
  function launch(fragment) {
    launches += 1;
    launchedFragment = fragment;
    if (launches > 1) {
      const address = location.href.replace(/#.*$/, '') + (fragment ? '#' + fragment : '');
      if (address !== location.href)
        history.replaceState(null, '', address);
      if (started) {
        try {
          Module._pageStopFrames();
        } catch (e) {
          // It draws no more either way.
        }
      }
      started = false;
      running = false;
      setButtons(false);
      delete document.body.dataset.ready;
      delete document.body.dataset.ended;
      message.hidden = true;
      progress.hidden = true;
      restartRow.hidden = true;
      output.textContent = '';
      promptShown = true;
      keyRefused = false;
      pointers.clear();
      const fresh = canvas.cloneNode(false);
      fresh.removeAttribute('style');
      fresh.hidden = false;
      canvasObserver.unobserve(canvas);
      canvas.replaceWith(fresh);
      canvas = fresh;
      attachCanvas(canvas);
      canvasObserver.observe(canvas);
      focusHint.hidden = false;
    }
    resumeFragment = fragment;
    loadingText.textContent = 'Loading the viewer…';
    loadingBar.removeAttribute('value');
    loading.hidden = false;
    setTimeout(loadModule, 0);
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
    const launch = launches;
    const current = () => launches === launch;
    const whileCurrent = (handle) => function (...args) {
      if (current())
        handle(...args);
    };
    const module = {
      canvas: canvas,
      print: whileCurrent(function (text) { output.textContent += text + '\n'; }),
      printErr: function (text) { console.warn(text); },
      postRun: [whileCurrent(start)],
      // exit() reaches the page here, and so does an error that stops the
      // module; onExit only while nothing is scheduled.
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
      onExit: whileCurrent(ended),
      onAbort: whileCurrent(function (what) {
        crashed(what ? String(what) : 'abort() without a reason');
      }),
    };
    if (!viewerCode)
      module.instantiateWasm = fetchModule;
    window.Module = module;
    withFactory(whileCurrent(function () { window.createZorvelPeel(module); }));
  }
  launch(launchedFragment);
})();
