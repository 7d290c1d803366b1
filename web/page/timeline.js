// The timeline under the picture: the peel position as a scrubber (whole
// turns and the columns of the next, from none to the most the bands
// allow), and the peel played: the strip comes off column by column at the
// speed chosen, then, as the repeat mode says, stops (once), starts again
// from none (loop) or is laid back column by column (back and forth).
//
// The position is set through pageSetPeel: its whole turns are pressed as
// the keys "u" and "d", which the link records; the columns of the turn
// after them ride in the link as peel=P.
import {linkChanged} from './address.js';
import {message, peelSlider, peelValue, playButton, playRepeat, playSpeed} from './elements.js';
import {onStateShown, say, showState} from './panel.js';
import {state} from './state.js';

let playing = false;
let direction = 1;         // +1 peeling, -1 laying back
let position = 0;          // where the play has got, in turns (between columns)
let lastTime = null;
let peelRefused = false;   // the message says why the last position was refused

function turnsText(turns) {
  return turns === 1 ? '1 turn' : turns + ' turns';
}

// The peel position in words: "3.5 turns of at most 16 (3 turns and 24 of
// the next turn's 48 columns)".
export function peelWords(peel, most, columns) {
  const whole = Math.floor(peel + 1e-9);
  const lifted = Math.round((peel - whole) * columns);
  const number = Number(peel.toFixed(3));
  let words = number + ' of at most ' + turnsText(most);
  if (lifted > 0)
    words += ' (' + turnsText(whole) + ' and ' + lifted + ' of the next turn\u2019s ' + columns + ' columns)';
  return words;
}

// The scrubber follows the scene: its end, its step and its value.
export function showPeel() {
  if (!state.running)
    return;
  const columns = Module._pagePeelColumns(), most = Module._pageMostPeel(), peel = Module._pagePeel();
  const words = peelWords(peel, most, columns);
  if (peelValue.textContent === words && peelSlider.value === String(peel))
    return;
  peelSlider.step = String(1 / columns);
  peelSlider.max = String(most);
  peelSlider.value = String(peel);
  peelSlider.setAttribute('aria-valuetext', words + ' peeled');
  peelValue.textContent = words;
}

// Moves the peel to turns (rounded to a column); true when done, else the
// reason is said and the scrubber goes back to where the peel is. The panel
// is written again only when the whole turns change (playing: the timeline's
// own value follows every column).
export function setPeel(turns) {
  if (!state.running)
    return false;
  const wholeBefore = Math.floor(Module._pagePeel());
  const done = Module._pageSetPeel(turns) === 0;
  if (!done) {
    say(Module.ccall('pagePeelRefusal', 'string', [], []) + '.');
    peelRefused = true;
  } else if (peelRefused) {
    message.hidden = true;
    peelRefused = false;
  }
  if (!done || Math.floor(Module._pagePeel()) !== wholeBefore)
    showState();
  else
    showPeel();
  linkChanged();
  return done;
}

function setPlaying(on) {
  playing = on && state.running;
  playButton.textContent = playing ? 'Pause' : 'Play';
  playButton.setAttribute('aria-pressed', playing ? 'true' : 'false');
  lastTime = null;
  if (playing)
    requestAnimationFrame(tick);
}

export function pause() {
  if (playing)
    setPlaying(false);
}

// One step of the play: the position moves on by the speed times the
// seconds given (none for the first frame of a play), and the peel is set
// to the column it has reached. False when the play has stopped.
function advance(seconds) {
  const columns = Module._pagePeelColumns(), most = Module._pageMostPeel();
  // A key or the scrubber moved the peel meanwhile: the play goes on from there.
  const shown = Module._pagePeel();
  if (Math.abs(Math.round(position * columns) - Math.round(shown * columns)) > 0)
    position = shown;
  if (seconds !== null) {
    // A loop shows its end for a frame, then starts again from none.
    if (playRepeat.value === 'loop' && position >= most) {
      position = 0;
    } else {
      position += direction * Number(playSpeed.value) * seconds;
      if (position >= most) {
        position = most;
        if (playRepeat.value === 'bounce')
          direction = -1;
      } else if (position <= 0) {
        position = 0;
        direction = 1;
      }
    }
  }
  const target = Math.round(position * columns) / columns;
  if (target !== shown && !setPeel(target)) {
    setPlaying(false);
    return false;
  }
  if (playRepeat.value === 'once' && position >= most) {
    setPlaying(false);
    return false;
  }
  return true;
}

// The play frame by frame on the browser's clock; a film being recorded
// holds that clock and steps the play itself (stepPlay).
let held = false;

function tick(now) {
  if (!playing)
    return;
  if (!state.running) {
    setPlaying(false);
    return;
  }
  if (held) {
    lastTime = null;
    requestAnimationFrame(tick);
    return;
  }
  const seconds = lastTime === null ? null : Math.min(0.25, (now - lastTime) / 1000);
  lastTime = now;
  if (advance(seconds))
    requestAnimationFrame(tick);
}

// For a film: the play's own clock held (or let go), and one frame's time
// of the play stepped at once, when it plays.
export function holdPlay(hold) {
  held = hold;
  lastTime = null;
}

export function stepPlay(seconds) {
  if (playing && state.running)
    advance(seconds);
}

export function attachTimeline() {
  playButton.addEventListener('click', function () {
    if (!playing) {
      const most = Module._pageMostPeel();
      position = Module._pagePeel();
      // From the end, a play begins again (once, loop) or lays the peel back.
      if (position >= most)
        if (playRepeat.value === 'bounce')
          direction = -1;
        else
          position = 0;
      else
        direction = 1;
    }
    setPlaying(!playing);
    state.canvas.focus({preventScroll: true});
  });
  peelSlider.addEventListener('input', function () {
    pause();
    setPeel(Number(peelSlider.value));
  });
  // Past the end the scrubber cannot go; the keys that would go there say
  // why. (On the window, ahead of the page's own key handling, which keeps
  // every key from the runtime's.)
  window.addEventListener('keydown', function (event) {
    if (event.target !== peelSlider || !state.running)
      return;
    const most = Module._pageMostPeel();
    if (['ArrowRight', 'ArrowUp', 'PageUp', 'End'].includes(event.key) && Module._pagePeel() >= most) {
      event.preventDefault();
      setPeel(most + 1 / Module._pagePeelColumns());
    }
  }, true);
  for (const select of [playSpeed, playRepeat])
    select.addEventListener('change', function () { state.canvas.focus({preventScroll: true}); });
  onStateShown(showPeel);
}
