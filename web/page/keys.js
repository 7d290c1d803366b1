// The keys: typed on the focused picture, or pressed with the key table's
// and the bar's buttons, sent to the viewer one at a time.
import {linkChanged, viewFragment} from './address.js';
import {message, output, spinHint} from './elements.js';
import {crashed, isExit} from './lifecycle.js';
import {say, showState} from './panel.js';
import {fitPicture, zoomBy, zoomStep} from './pointer.js';
import {state} from './state.js';

const arrows = {ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103};

// Sends one key to the viewer: a character code, or an arrow's GLUT code.
// Returns the refusal in words, '' when pressed, null when nothing was sent.
export function sendKey(code, special) {
  if (!state.running)
    return null;
  if (state.promptShown) {
    state.promptShown = false;
    output.textContent = '';
    spinHint.hidden = true;
  }
  // Escape ends the viewer: what it showed is kept, for starting it again as it was.
  if (code === 27 && !special)
    state.resumeFragment = viewFragment();
  let refusal;
  try {
    refusal = Module.ccall('pagePressKey', 'string', ['number', 'number'], [code, special ? 1 : 0]);
  } catch (e) {
    // Escape ends the program from inside the call; the exit handler has
    // told the page. Anything else is a crash.
    if (!isExit(e))
      crashed(e);
    return null;
  }
  if (code === 27 && !special)
    return null;  // Escape ended the viewer (as it does, with its exit status)
  if (refusal !== '') {
    say('That key was refused: ' + refusal + '. The view stays as it was.');
    state.keyRefused = true;
    return refusal;
  }
  if (state.keyRefused) {
    message.hidden = true;
    state.keyRefused = false;
  }
  showState();
  linkChanged();
  return '';
}

export function pressButton(button) {
  if (button.dataset.special)
    sendKey(Number(button.dataset.special), true);
  else if (button.dataset.key === 'Escape')
    sendKey(27, false);
  else
    sendKey(button.dataset.key.charCodeAt(0), false);
  // The keys typed next go to the picture; the page stays where it is.
  if (state.running)
    state.canvas.focus({preventScroll: true});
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

// The page reads the keys itself, before the GLUT layer of the runtime
// would (these listeners are added first, and GLUT's never sees an event):
// keys reach the viewer only while the picture has the focus, so the rest
// of the page keeps its own keys (Tab, Enter on a button). Touches on the
// picture are drags and pinches, read from pointer events (pointer.js);
// GLUT would turn them into mouse clicks.
export function takeKeys() {
  for (const type of ['keydown', 'keyup', 'touchstart', 'touchmove', 'touchend']) {
    window.addEventListener(type, function (event) {
      event.stopImmediatePropagation();
      if (type !== 'keydown' || event.target !== state.canvas)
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
}
