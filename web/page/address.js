// The address of a view and the link to it.
//
// keys=KEYS&angles=X,Y&spin=on|off&view=fit|window: every part is
// optional; '&' separates them; each may come once. KEYS is the key
// sequence, percent-encoded; X and Y are the spin angles in degrees; spin
// says whether the spin runs. The picture is fitted to the model (view=fit,
// as when left out), the window's own (view=window), or magnified by Z
// about its centre and then shifted by X,Y, in halves of the picture's width
// and height, up positive (zoom=Z&shift=X,Y; either may be left out: no
// zoom, no shift). Anything else is refused in words, and then nothing of
// the address is replayed. peel=P stops the peel P turns down, whole turns
// and columns of the next (its whole turns are in KEYS, as the u presses
// that reach them). The bare address opens on the opening view: tilted so
// that the top of the fruit, where the peel begins, faces the viewer.
import {link, linkNote} from './elements.js';
import {currentPicture, zoomBounds} from './pointer.js';
import {state} from './state.js';

import {embedded} from './embed.js';

const linkNoteText = linkNote.textContent;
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

const addressParts = ['keys', 'angles', 'spin', 'view', 'zoom', 'shift', 'peel'];

// The opening view's spin angles: the top tipped this far toward the
// viewer, so that the first turns peeled are seen from above.
export const openingAngles = [40, 0];

// The view the address asks for ({keys: UTF-8 bytes, angles: [x, y] or
// null, spin: 1, 0 or -1 for as the keys leave it, picture: null for
// fitted or {zoom, shift: [x, y]}, peel: turns or null}), or {error: words}.
export function readAddress(fragment) {
  const view = {keys: new Uint8Array(0), angles: null, spin: -1, picture: null, peel: null};
  if (fragment === '') {
    view.angles = openingAngles.slice();
    return view;
  }
  const seen = new Set();
  let position = 1;
  for (const part of fragment.split('&')) {
    const at = position;
    position += part.length + 1;
    const equals = part.indexOf('=');
    const name = part.slice(0, equals);
    const where = at === 1 ? 'The address begins with ' + quoted(part)
                           : "'&' at position " + (at - 1) + ' of the address is followed by ' + quoted(part);
    // embed=1 shows the picture alone (embed.js): the page's way of
    // showing the view, not part of it; a link taken in a frame keeps it.
    if (part === 'embed=1' && !seen.has('embed')) {
      seen.add('embed');
      continue;
    }
    if (equals < 0 || !addressParts.includes(name))
      return {error: where + ', which is none of keys=, angles=, spin=, view=, zoom=, shift= and peel=; ' +
                     'nothing was replayed.'};
    if (seen.has(name))
      return {error: "The address gives " + name + '= twice (again at position ' + at + '); nothing was replayed.'};
    seen.add(name);
    const value = decoded(part.slice(equals + 1));
    if (value === null)
      return {error: 'The ' + name + '= part of the address is not valid percent-encoding; none of it was replayed.'};
    if (name === 'keys') {
      view.keys = new TextEncoder().encode(value);
      if (view.keys.length > state.keyTextLimit)
        return {error: 'The key sequence in the address is ' + view.keys.length.toLocaleString('en') +
                       ' characters long; at most ' + state.keyTextLimit.toLocaleString('en') +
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
    } else if (name === 'peel') {
      const peel = numbers(value, 1);
      if (!peel || !(peel[0] >= 0 && peel[0] <= 10000))
        return {error: 'The peel position in the address, ' + quoted(value) + ', is not a number of turns ' +
                       'from 0 (as in peel=2.5); nothing was replayed.'};
      view.peel = peel[0];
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
  return Module.ccall('pageFloatText', 'string', ['number'], [value]);
}

export function viewFragment() {
  const address = viewAddress();
  const at = address.indexOf('#');
  return at < 0 ? '' : address.slice(at + 1);
}

// The address of the view shown: in the page's own mode, or with
// embed=true the one for a frame, with embed=false the whole page's.
export function viewAddress(embed = embedded) {
  const parts = embed ? ['embed=1'] : [];
  const keys = Module.ccall('pageKeySequence', 'string', [], []);
  if (keys !== '')
    parts.push('keys=' + encodeURIComponent(keys));
  // A peel stopped inside a turn: its whole turns are the keys'.
  const columns = Module._pagePeelColumns(), peel = Module._pagePeel();
  if (Math.round(peel * columns) % columns !== 0)
    parts.push('peel=' + Number(peel.toFixed(6)));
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
export function refreshLink() {
  if (!state.running)
    return;
  const length = Module._pageKeySequenceLength();
  if (length > state.keyTextLimit) {
    link.removeAttribute('href');
    linkNote.textContent = 'No link to this view: the keys pressed so far take ' +
        length.toLocaleString('en') + ' characters in the key syntax, and an address holds at most ' +
        state.keyTextLimit.toLocaleString('en') + '.';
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
export function linkChanged() {
  if (Module._pageKeySequenceLength() > state.keyTextLimit) {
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

// "Copy link": the address of the view shown, into the clipboard and the
// address bar (without loading anything).
export function copyLink() {
  refreshLink();
  if (!state.running || !link.hasAttribute('href'))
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
