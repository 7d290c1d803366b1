// "Show the geometry": the construction the peeled ribbon stands on, drawn
// over the picture in the picture's own view, and its figures beside it.
//
// The outline comes from the build (pageGeometryOutline, in model
// coordinates): the cone's tip, the ring where the cone touches the fruit
// (the latitude the cut has reached), the cut point and a few of the cone's
// generators. Each point is taken through the very matrices the frame uses
// (pageViewMatrices: the picture transform, the projection and the
// model's place and spin) to the canvas, and drawn on a 2-D canvas laid over
// the WebGL one, every frame while the switch is on. Off, the overlay is
// hidden and the picture is the viewer's alone.
import {figuresList, geometryButton, geometryOverlay, geometryPanel} from './elements.js';
import {onStateShown} from './panel.js';
import {state} from './state.js';

let shown = false;
let figuresText = null;

// Column-major 4x4 times a column vector.
function transform(m, v) {
  const out = [0, 0, 0, 0];
  for (let row = 0; row < 4; ++row)
    for (let k = 0; k < 4; ++k)
      out[row] += m[4 * k + row] * v[k];
  return out;
}

// A model point on the overlay, in its pixels, or null behind the eye.
function projector(matrices, width, height) {
  return function (p) {
    const eye = transform(matrices.modelview, [p[0], p[1], p[2], 1]);
    const clip = transform(matrices.picture, transform(matrices.projection, eye));
    if (!(clip[3] > 0))
      return null;
    return [(clip[0] / clip[3] + 1) / 2 * width, (1 - clip[1] / clip[3]) / 2 * height];
  };
}

function showFigures() {
  const text = Module.ccall('pageGeometryFigures', 'string', [], []);
  if (text === figuresText)
    return;
  figuresText = text;
  const rows = [];
  for (const line of text.split('\n')) {
    if (line === '')
      continue;
    const [label, value] = line.split('\t');
    const term = document.createElement('dt'), detail = document.createElement('dd');
    term.textContent = label;
    detail.textContent = value;
    rows.push(term, detail);
  }
  figuresList.replaceChildren(...rows);
}

function drawOutline() {
  const canvas = state.canvas;
  const width = canvas.width, height = canvas.height;
  if (geometryOverlay.width !== width || geometryOverlay.height !== height) {
    geometryOverlay.width = width;
    geometryOverlay.height = height;
  }
  const context = geometryOverlay.getContext('2d');
  context.clearRect(0, 0, width, height);
  const outline = JSON.parse(Module.ccall('pageGeometryOutline', 'string', [], []));
  if (!outline.tip)
    return;
  const place = projector(JSON.parse(Module.ccall('pageViewMatrices', 'string', [], [])), width, height);
  const scale = Math.max(1, width / canvas.getBoundingClientRect().width);
  context.lineWidth = 1.5 * scale;
  // The cone: its generators from the tip to the ring, faint.
  context.strokeStyle = 'rgba(120, 200, 255, 0.7)';
  context.beginPath();
  for (const [from, to] of outline.generators) {
    const a = place(from), b = place(to);
    if (a && b) {
      context.moveTo(a[0], a[1]);
      context.lineTo(b[0], b[1]);
    }
  }
  context.stroke();
  // The ring where the cone touches the fruit.
  context.strokeStyle = 'rgb(80, 255, 160)';
  context.lineWidth = 2.5 * scale;
  context.beginPath();
  let started = false;
  for (const point of outline.ring.concat(outline.ring.slice(0, 1))) {
    const p = place(point);
    if (!p) {
      started = false;
      continue;
    }
    if (started)
      context.lineTo(p[0], p[1]);
    else
      context.moveTo(p[0], p[1]);
    started = true;
  }
  context.stroke();
  // The tip and the cut, as dots with their names.
  context.font = Math.round(13 * scale) + 'px sans-serif';
  for (const [point, name, colour] of [[outline.tip, 'tip', 'rgb(255, 90, 200)'],
                                       [outline.cut, 'cut', 'rgb(255, 255, 255)']]) {
    const p = point && place(point);
    if (!p)
      continue;
    context.fillStyle = colour;
    context.beginPath();
    context.arc(p[0], p[1], 4 * scale, 0, 2 * Math.PI);
    context.fill();
    context.fillText(name, p[0] + 7 * scale, p[1] - 5 * scale);
  }
}

function frame() {
  if (!shown)
    return;
  if (state.running) {
    drawOutline();
    showFigures();
  } else {
    // A stopped viewer's message takes the picture's place: nothing over it.
    geometryOverlay.getContext('2d').clearRect(0, 0, geometryOverlay.width, geometryOverlay.height);
  }
  requestAnimationFrame(frame);
}

export function setGeometryShown(on) {
  shown = on;
  geometryButton.setAttribute('aria-checked', on ? 'true' : 'false');
  geometryOverlay.hidden = !on;
  geometryPanel.hidden = !on;
  if (on) {
    figuresText = null;
    requestAnimationFrame(frame);
  }
}

export function attachGeometry() {
  geometryButton.addEventListener('click', function () {
    setGeometryShown(!shown);
    state.canvas.focus({preventScroll: true});
  });
  onStateShown(function () {
    if (shown)
      showFigures();
  });
}
