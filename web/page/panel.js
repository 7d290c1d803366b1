// The panel and the messages: the scene in the viewer's own words, the
// page's messages over the picture, and which controls can be used.
import {focusHint, keyButtons, loading, message, modelButton, printButton, saveButton, spinButton, spinHint,
        stateList, viewButtons} from './elements.js';
import {state} from './state.js';

const stateRows = [];

export function say(text) {
  message.textContent = text;
  message.hidden = false;
}

export function setButtons(enabled) {
  for (const button of keyButtons.concat([saveButton, modelButton, printButton], viewButtons))
    button.disabled = !enabled;
  for (const slider of document.querySelectorAll('#settings input'))
    slider.disabled = !enabled;
}

// The viewer cannot start at all: the reason in place of the picture.
export function cannotStart(text) {
  loading.hidden = true;
  state.canvas.hidden = true;
  focusHint.hidden = true;
  say(text);
}

// What the viewer prints at start-up, that 'a' starts the spin, the page
// says in its own words beside the picture, never over it: a keyboard's key
// where there is a keyboard, the Spin button where there are fingers; until
// the first key, and not while the fruit spins already.
function showSpinHint(spinning) {
  spinHint.hidden = !state.running || !state.promptShown || spinning;
}

export function showState() {
  const spinning = Module._pageSpinning() !== 0;
  spinButton.setAttribute('aria-pressed', spinning ? 'true' : 'false');
  showSpinHint(spinning);
  const lines = Module.ccall('pageDescribeScene', 'string', [], []).split('\n');
  lines.pop();
  lines.forEach(function (line, index) {
    const [label, value] = line.split('\t');
    if (!stateRows[index]) {
      const row = {label: document.createElement('dt'), value: document.createElement('dd')};
      stateList.append(row.label, row.value);
      stateRows.push(row);
    }
    // Only what changed is written, so that a screen reader announces it alone.
    if (stateRows[index].label.textContent !== label)
      stateRows[index].label.textContent = label;
    if (stateRows[index].value.textContent !== value)
      stateRows[index].value.textContent = value;
  });
  for (const listener of stateListeners)
    listener();
}

// What else follows the scene after every key: the timeline, the sliders,
// the geometry's figures.
const stateListeners = [];
export function onStateShown(listener) {
  stateListeners.push(listener);
}
