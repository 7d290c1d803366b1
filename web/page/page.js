// The page around the viewer: loads the WebAssembly build into the canvas,
// shows what the viewer prints, sends the key table's keys, replays the key
// sequence in the address and gives the address of the view shown.
(function () {
  'use strict';

  const canvas = document.getElementById('canvas');
  const output = document.getElementById('output');
  const message = document.getElementById('message');
  const focusHint = document.getElementById('focus-hint');
  const link = document.getElementById('link');
  const buttons = Array.from(document.querySelectorAll('#key-table button'));

  let running = false;

  function say(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function setButtons(enabled) {
    for (const button of buttons)
      button.disabled = !enabled;
  }

  // The key sequence after "#keys=" in the address, decoded; "" when there
  // is none; null when its percent-encoding is broken.
  function keysInAddress() {
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      if (!part.startsWith('keys='))
        continue;
      try {
        return decodeURIComponent(part.slice(5));
      } catch (e) {
        return null;
      }
    }
    return '';
  }

  function updateLink() {
    if (!running)
      return;
    const keys = Module.ccall('pageKeySequence', 'string', [], []);
    const base = location.href.replace(/#.*$/, '');
    link.href = keys === '' ? base : base + '#keys=' + encodeURIComponent(keys);
  }

  function ended(status) {
    if (document.body.dataset.ended)
      return;
    document.body.dataset.ended = String(status);
    running = false;
    Module.ccall('pageStopFrames', null, [], []);
    setButtons(false);
    canvas.blur();
    canvas.hidden = true;
    focusHint.hidden = true;
    say('The viewer has ended (exit status ' + status + '). Reload the page to start it again.');
  }

  function start() {
    let keys = keysInAddress();
    if (keys === null) {
      say('The key sequence in the address is not valid percent-encoding; none of it was replayed.');
      keys = '';
    }
    const error = Module.ccall('pageStart', 'string', ['string'], [keys]);
    if (error !== '')
      say('The key sequence in the address was not replayed: ' + error + '.');
    running = true;
    setButtons(true);
    updateLink();
    document.body.dataset.ready = 'true';
  }

  // Sends one key to the viewer: a character code, or an arrow's GLUT code.
  function sendKey(code, special) {
    if (!running)
      return;
    try {
      Module.ccall('pagePressKey', null, ['number', 'number'], [code, special ? 1 : 0]);
    } catch (e) {
      // Escape ends the program from inside the call; the exit handler has
      // told the page.
      if (running)
        throw e;
      return;
    }
    updateLink();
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

  const arrows = {ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103};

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

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  setButtons(false);
  if (!hasWebGL2()) {
    canvas.hidden = true;
    focusHint.hidden = true;
    say('This browser cannot show the viewer: it offers no WebGL 2. ' +
        'Try a current Firefox, Chrome, Edge or Safari, or turn on hardware acceleration.');
    return;
  }

  // The page reads the keys itself, before the GLUT layer of the runtime
  // would (this listener is added first, and GLUT's never sees an event):
  // keys reach the viewer only while the picture has the focus, so the rest
  // of the page keeps its own keys (Tab, Enter on a button).
  for (const type of ['keydown', 'keyup']) {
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
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  canvas.addEventListener('focus', function () {
    focusHint.textContent = 'The keys go to the viewer.';
  });
  canvas.addEventListener('blur', function () {
    focusHint.textContent = 'Click the picture, then press the keys in the table.';
  });
  for (const button of buttons)
    button.addEventListener('click', function () { pressButton(button); });
  // Following a link to another view of this page changes only the address's
  // fragment; start again from it.
  window.addEventListener('hashchange', function () { location.reload(); });

  window.Module = {
    canvas: canvas,
    print: function (text) { output.textContent += text + '\n'; },
    printErr: function (text) { console.warn(text); },
    postRun: [start],
    // exit() reaches the page here; onExit only while nothing is scheduled.
    quit: function (status, toThrow) {
      ended(status);
      throw toThrow;
    },
    onExit: ended,
    onAbort: function (what) {
      running = false;
      setButtons(false);
      say('The viewer stopped with an error: ' + what + '. Reload the page to start it again.');
    },
  };
  const script = document.createElement('script');
  script.src = 'zorvel-peel.js';
  document.body.appendChild(script);
})();
