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

  function pressKey(button) {
    if (!running)
      return;
    try {
      if (button.dataset.special)
        Module.ccall('pagePressKey', null, ['number', 'number'], [Number(button.dataset.special), 1]);
      else if (button.dataset.key === 'Escape')
        Module.ccall('pagePressKey', null, ['number', 'number'], [27, 0]);
      else
        Module.ccall('pagePressKey', null, ['number', 'number'], [button.dataset.key.charCodeAt(0), 0]);
    } catch (e) {
      // Escape ends the program from inside the call; onExit has told the page.
      if (running)
        throw e;
      return;
    }
    updateLink();
    canvas.focus();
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

  // Keys reach the viewer only while the picture has the focus, so the rest
  // of the page keeps its own keys (Tab, Enter on a button). This listener is
  // added before the viewer's own, and so runs first.
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, function (event) {
      if (event.target !== canvas)
        event.stopImmediatePropagation();
    }, true);
  }
  window.addEventListener('keydown', function (event) {
    if (event.target === canvas)
      updateLink();
  });
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  canvas.addEventListener('focus', function () {
    focusHint.textContent = 'The keys go to the viewer.';
  });
  canvas.addEventListener('blur', function () {
    focusHint.textContent = 'Click the picture, then press the keys in the table.';
  });
  for (const button of buttons)
    button.addEventListener('click', function () { pressKey(button); });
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
