// Sliders for the settings the keys change a step at a time: the three
// semi-axes, the bands, the slices, the model's height and the two spin
// speeds. A slider holds exactly the values the keys reach: moving it
// presses its keys one at a time through the page's key path (so that the
// link records them), reading the setting back after each, until the value
// asked for is reached, or the next key would change nothing (the keys' own
// limit: then it is not pressed) or is refused. Then the slider stands where the keys got to, and a value
// they could not reach is said in words.
import {message, sliderGroups} from './elements.js';
import {sendKey} from './keys.js';
import {onStateShown, say} from './panel.js';
import {state} from './state.js';

const arrows = {up: 101, down: 103, left: 100, right: 102};

function settings() {
  return JSON.parse(Module.ccall('pageSettings', 'string', [], []));
}

function fixed(digits, unit) {
  return value => value.toFixed(digits) + ' ' + unit;
}

// A spin speed's keys: the arrow that speeds it up (the near side going
// down, or right, while the direction is free to choose) and the one that
// slows it down.
function spinKeys(axis) {
  const [faster, slower] = axis === 0 ? [arrows.down, arrows.up] : [arrows.right, arrows.left];
  return function (s, up) {
    const turnsFaster = s.free[axis] === 1 || s.directions[axis] === 1;
    return {code: up === turnsFaster ? faster : slower, special: true};
  };
}

function letters(up, down) {
  return (s, goingUp) => ({code: (goingUp ? up : down).charCodeAt(0), special: false});
}

// Each slider: its group, its name, how it reads the setting, its keys,
// its range (within what the keys reach; the top of the semi-axes, bands
// and slices is the page's, as the keys go on past it to the mesh limit),
// and why the keys stop at either end.
const sliderTable = [
  {group: 'shape', id: 'radius-x', name: 'Semi-axis along x', read: s => s.radii[0], keys: letters('X', 'x'),
   min: 0.05, max: 4, step: 0.05, words: fixed(2, 'units'),
   low: 'x makes a semi-axis smaller only while it is above 0.05'},
  {group: 'shape', id: 'radius-y', name: 'Semi-axis along y (vertical)', read: s => s.radii[1],
   keys: letters('Y', 'y'), min: 0.05, max: 4, step: 0.05, words: fixed(2, 'units'),
   low: 'y makes a semi-axis smaller only while it is above 0.05'},
  {group: 'shape', id: 'radius-z', name: 'Semi-axis along z', read: s => s.radii[2], keys: letters('Z', 'z'),
   min: 0.05, max: 4, step: 0.05, words: fixed(2, 'units'),
   low: 'z makes a semi-axis smaller only while it is above 0.05'},
  {group: 'mesh', id: 'bands', name: 'Latitude bands', read: s => s.bands, keys: letters('W', 'w'),
   min: 3, max: 150, step: 3, words: v => v + ' bands',
   low: 'w takes three bands away only while more than 2 x turns + 2 stay: lay turns back first'},
  {group: 'mesh', id: 'slices', name: 'Longitude slices', read: s => s.slices, keys: letters('N', 'n'),
   min: 24, max: 480, step: 24, words: v => v + ' slices', low: 'n takes slices away only down to 24'},
  {group: 'motion', id: 'height', name: "The model's height", read: s => -s.lift, keys: letters('M', 'm'),
   min: -4, max: 4, step: 0.1, words: fixed(1, 'units'),
   low: "m moves the model down only while the fruit's bottom pole is above height -4",
   high: 'M moves the model up only while the tip of the last peeling cone is below height 4'},
  {group: 'motion', id: 'spin-x', name: 'Spin about the horizontal axis', read: s => s.speeds[0],
   keys: spinKeys(0), min: 0, max: 20, step: 0.2, words: fixed(1, 'degrees a frame'),
   high: 'the arrows speed a spin up only while it is below 20 degrees a frame', low: 'a spin stops at 0'},
  {group: 'motion', id: 'spin-y', name: "Spin about the fruit's axis", read: s => s.speeds[1],
   keys: spinKeys(1), min: 0, max: 20, step: 0.2, words: fixed(1, 'degrees a frame'),
   high: 'the arrows speed a spin up only while it is below 20 degrees a frame', low: 'a spin stops at 0'},
];

const sliders = [];
let sliderRefused = false;

function refuse(slider, why) {
  say(slider.name + ' stays at ' + slider.words(slider.read(settings())) + ': ' + why + '.');
  sliderRefused = true;
}

// Presses the slider's keys until its setting is as near the value asked
// for as the keys' step allows.
function moveTo(slider, target) {
  if (!state.running)
    return;
  let value = slider.read(settings());
  for (let presses = 0; Math.abs(value - target) > slider.step / 2 && presses < 1000; ++presses) {
    const up = target > value;
    const key = slider.keys(settings(), up);
    // A key at its limit is not pressed: it would change nothing; the
    // slider says why it stops instead.
    if (Module._pageKeyChangesScene(key.code, key.special ? 1 : 0) === 0) {
      refuse(slider, (up ? slider.high : slider.low) || 'its key changes nothing from here');
      break;
    }
    const refusal = sendKey(key.code, key.special);
    if (refusal === null)
      return;
    if (refusal !== '') {
      sliderRefused = true;  // said in words by the key path
      break;
    }
    const now = slider.read(settings());
    if (now === value) {
      refuse(slider, (up ? slider.high : slider.low) || 'its key changes nothing from here');
      break;
    }
    value = now;
  }
  showSlider(slider);
}

// Writes only what changed, so that a peel played frame by frame costs the
// sliders nothing.
function showSlider(slider, s = settings()) {
  const value = slider.read(s);
  if (slider.shown === value && slider.input.value === String(value))
    return;
  slider.shown = value;
  slider.input.value = String(value);
  const words = slider.words(value);
  slider.input.setAttribute('aria-valuetext', words);
  slider.output.textContent = words;
}

function showSliders() {
  if (!state.running)
    return;
  const s = settings();
  for (const slider of sliders)
    showSlider(slider, s);
}

export function attachSliders() {
  for (const entry of sliderTable) {
    const group = sliderGroups.find(g => g.dataset.group === entry.group);
    const row = document.createElement('div');
    row.className = 'slider';
    const label = document.createElement('label');
    label.htmlFor = entry.id;
    label.textContent = entry.name;
    const input = document.createElement('input');
    Object.assign(input, {type: 'range', id: entry.id, min: String(entry.min), max: String(entry.max),
                          step: String(entry.step), disabled: true});
    const output = document.createElement('output');
    output.htmlFor = entry.id;
    row.append(label, input, output);
    group.append(row);
    const slider = Object.assign({input, output}, entry);
    sliders.push(slider);
    input.addEventListener('input', function () {
      if (sliderRefused) {
        message.hidden = true;
        sliderRefused = false;
      }
      moveTo(slider, Number(input.value));
    });
    // Past an end the slider cannot go; the keys that would go there say
    // why. (On the window, ahead of the page's own key handling.)
    window.addEventListener('keydown', function (event) {
      if (event.target !== input || !state.running)
        return;
      const value = slider.read(settings());
      const up = ['ArrowRight', 'ArrowUp', 'PageUp', 'End'].includes(event.key);
      const down = ['ArrowLeft', 'ArrowDown', 'PageDown', 'Home'].includes(event.key);
      if (up && value > slider.max - slider.step / 2) {
        event.preventDefault();
        refuse(slider, slider.high || 'the slider ends at ' + slider.words(slider.max) +
                       '; the key ' + String.fromCharCode(slider.keys(settings(), true).code) + ' goes further');
      } else if (down && value < slider.min + slider.step / 2) {
        event.preventDefault();
        refuse(slider, slider.low || 'the slider ends at ' + slider.words(slider.min));
      }
    }, true);
  }
  onStateShown(showSliders);
}
