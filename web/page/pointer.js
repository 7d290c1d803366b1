// The picture: fitted to the model, or zoomed and shifted, and the pointers
// that turn, shift, zoom and fit it.
//
// The bridge keeps the picture transform (a magnification about the
// picture's centre, then a shift in halves of its width and height, up
// positive) and fits it to the model on every rebuild and resize while
// fitted. A zoom is about a point of the picture, which stays where it is:
// the point under the pointer for the wheel, the middle between the
// fingers for a pinch, the centre for the buttons and PageUp/PageDown.
import {linkChanged} from './address.js';
import {fitButton, fitNote, focusHint} from './elements.js';
import {state} from './state.js';

import {wheelZooms} from './embed.js';

// A drag turns the fruit by this many degrees for every CSS pixel it goes.
const dragDegrees = 0.5;
// One step of zoom (the buttons, PageUp and PageDown, 100 pixels of wheel).
export const zoomStep = 1.25;

export function zoomBounds() {
  return [Module._pageMinZoom(), Module._pageMaxZoom()];
}

export function currentPicture() {
  return {fit: Module._pagePictureFit() !== 0, zoom: Module._pagePictureZoom(),
          shiftX: Module._pagePictureShiftX(), shiftY: Module._pagePictureShiftY()};
}

// The Fit button's state, and, while fitted to a model that no zoom shows
// whole at every angle, a note saying so instead of claiming the fit holds.
export function showPicture() {
  fitButton.setAttribute('aria-pressed', currentPicture().fit ? 'true' : 'false');
  const impossible = state.running && Module._pageFitImpossible() !== 0;
  if (fitNote.hidden === impossible)
    fitNote.hidden = !impossible;
}

export function setPicture(fit, zoom, shiftX, shiftY) {
  Module._pageSetPicture(fit ? 1 : 0, zoom, shiftX, shiftY);
  showPicture();
}

// x, y: the point kept in place, in the picture's normalised device
// coordinates (-1 to 1 across, up positive); the centre when left out.
export function zoomBy(factor, x = 0, y = 0) {
  if (!state.running)
    return;
  Module._pageZoomAbout(factor, x, y);
  showPicture();
  linkChanged();
}

// A point of the page (CSS pixels) in the picture's normalised device coordinates.
function pictureCoordinates(clientX, clientY) {
  const box = state.canvas.getBoundingClientRect();
  return [2 * (clientX - box.left) / box.width - 1, 1 - 2 * (clientY - box.top) / box.height];
}

// A shift by CSS pixels on the picture, the pointer's way.
function shiftBy(dx, dy) {
  if (!state.running)
    return;
  const picture = currentPicture();
  const box = state.canvas.getBoundingClientRect();
  setPicture(false, picture.zoom, picture.shiftX + 2 * dx / box.width, picture.shiftY - 2 * dy / box.height);
  linkChanged();
}

export function fitPicture() {
  if (!state.running)
    return;
  setPicture(true, 1, 0, 0);
  linkChanged();
}

// The angles stay within one turn either way, as a link's must.
function wrapAngle(angle) {
  return angle % 360;
}

// A drag turns the fruit with the pointer: sideways about its own axis,
// up and down about the horizontal one, the near side following. It sets
// the two angles as a link does, and leaves the spin's speeds and its
// switch alone: a running spin goes on from where the drag leaves it.
function turnBy(dx, dy) {
  if (!state.running || (dx === 0 && dy === 0))
    return;
  Module._pageSetView(wrapAngle(Module._pageAngleX() + dy * dragDegrees),
                      wrapAngle(Module._pageAngleY() + dx * dragDegrees), -1);
  linkChanged();
}

// The pointers on the picture: one turns the fruit (or, with Shift or a
// button other than the first, shifts the picture); two pinch, zooming by
// the change of their distance and shifting with their middle. A tap
// gives the picture the focus; two taps in a row fit the picture.
const pointers = new Map();
let lastTap = null;
const tapMoves = 6;        // CSS pixels a tap may wander
const doubleTapTime = 400;  // milliseconds between the two taps of a double tap

// A new canvas starts with no pointer down on it.
export function forgetPointers() {
  pointers.clear();
}

function pinchOf() {
  const [a, b] = Array.from(pointers.values());
  return {distance: Math.hypot(a.x - b.x, a.y - b.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2};
}

export function attachCanvas(target) {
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
      shiftBy(now.x - pinch.x, now.y - pinch.y);
      if (pinch.distance > 0 && now.distance > 0)
        zoomBy(now.distance / pinch.distance, ...pictureCoordinates(now.x, now.y));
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
  // The wheel zooms the picture, not the page, about the point under the
  // pointer: a step for every 100 pixels.
  target.addEventListener('wheel', function (event) {
    // In a frame of another page only with the zoom modifier (embed.js).
    if (!wheelZooms(event))
      return;
    event.preventDefault();
    const pixels = event.deltaY * (event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 800 : 1);
    zoomBy(Math.pow(zoomStep, -pixels / 100), ...pictureCoordinates(event.clientX, event.clientY));
  }, {passive: false});
  target.addEventListener('focus', function () {
    focusHint.textContent = 'The keys go to the viewer.';
  });
  target.addEventListener('blur', function () {
    focusHint.textContent = 'Click the picture, then press the keys in the table.';
  });
}
