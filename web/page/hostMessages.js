// The page's script interface for the page that holds it in a frame
// (the <zorvel-peel> element, or a plain <iframe> and postMessage).
//
// Accepted, from the frame's parent window only, in exactly these shapes:
//   {zorvelPeel: 1, type: 'press', key: KEY}  one key, as in the key syntax:
//       a printable character (not space, '*' or '<') or <Up>, <Down>,
//       <Left>, <Right>, <Space>
//   {zorvelPeel: 1, type: 'state?'}           asks for the state
// Anything else (another window's message, another shape, a type or a key
// not listed) is ignored. Nothing in a message is ever run or looked up as
// code: the type and the key are only compared with fixed strings.
//
// Sent, to the origin of the window that asked:
//   {zorvelPeel: 1, type: 'state', ready, state}  the answer to 'state?'
//   {zorvelPeel: 1, type: 'change', ready, state} whenever the panel's
//       figures change, to every window that has sent a message before
// where state is the panel's figures, label -> text as the panel shows them,
// and ready whether the viewer is up and takes keys.
import {stateList} from './elements.js';
import {state} from './state.js';

const namedKeys = {'<Up>': 'ArrowUp', '<Down>': 'ArrowDown', '<Left>': 'ArrowLeft', '<Right>': 'ArrowRight',
                   '<Space>': ' '};

// The key a message names, as a keyboard event names it, or null.
function messageKey(text) {
  if (typeof text !== 'string')
    return null;
  if (Object.prototype.hasOwnProperty.call(namedKeys, text))
    return namedKeys[text];
  if (text.length === 1 && text > ' ' && text <= '~' && text !== '*' && text !== '<')
    return text;
  return null;
}

// A key pressed by the host goes the way a key typed on the picture goes
// (keys.js reads it), without taking the focus from the host page.
function press(key) {
  if (state.running)
    state.canvas.dispatchEvent(new KeyboardEvent('keydown', {key: key, bubbles: true, cancelable: true}));
}

const shapes = {'press': ['zorvelPeel', 'type', 'key'], 'state?': ['zorvelPeel', 'type']};

function wellFormed(data) {
  if (data === null || typeof data !== 'object' || Array.isArray(data) || data.zorvelPeel !== 1 ||
      typeof data.type !== 'string' || !Object.prototype.hasOwnProperty.call(shapes, data.type))
    return false;
  const names = Object.keys(data);
  const wanted = shapes[data.type];
  return names.length === wanted.length && names.every(name => wanted.includes(name));
}

function panelFigures() {
  const figures = {};
  for (const label of stateList.querySelectorAll('dt'))
    figures[label.textContent] = label.nextElementSibling ? label.nextElementSibling.textContent : '';
  return figures;
}

function stateMessage(type) {
  return {zorvelPeel: 1, type: type, ready: state.running, state: panelFigures()};
}

// A window's origin as postMessage takes it. A page opened from the disk
// has the opaque origin "null", which postMessage cannot name: its answers
// go to that window alone whatever it holds ('*').
function targetOrigin(origin) {
  return origin === 'null' ? '*' : origin;
}

const listeners = [];

function answer(window_, origin, message) {
  try {
    window_.postMessage(message, targetOrigin(origin));
  } catch (e) {
    // The window has gone, or its origin changed: it hears no more.
  }
}

if (window.parent !== window) {
  window.addEventListener('message', function (event) {
    if (event.source !== window.parent || !wellFormed(event.data))
      return;
    if (!listeners.some(l => l.origin === event.origin))
      listeners.push({origin: event.origin});
    if (event.data.type === 'press') {
      const key = messageKey(event.data.key);
      if (key)
        press(key);
      return;
    }
    answer(window.parent, event.origin, stateMessage('state'));
  });

  // The panel's rows are written only where their text changes; a round of
  // changes (a key, a start) makes one message.
  let queued = false;
  const observer = new MutationObserver(function () {
    if (queued || !listeners.length)
      return;
    queued = true;
    setTimeout(function () {
      queued = false;
      const message = stateMessage('change');
      for (const listener of listeners)
        answer(window.parent, listener.origin, message);
    }, 0);
  });
  observer.observe(stateList, {childList: true, subtree: true, characterData: true});
  observer.observe(document.body, {attributes: true, attributeFilter: ['data-ready', 'data-ended']});
}
