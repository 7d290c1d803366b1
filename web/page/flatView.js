// "Lay it flat": the peel unrolled onto the plane, beside the 3-D picture
// (over it on an upright phone, where the switch goes between the two). The
// peeled ribbon unrolled from the cone it stands on (pageFlatRibbon), or the
// whole rind laid flat along its spiral (pageFlatRind), drawn on a 2-D
// canvas at the view's size in the viewer's colours: the black ground, the
// outer rind's orange-red, the cut edges white. The view follows the keys
// and the peel position; the module is asked only while the view is shown,
// and only when what it shows has changed (the rind of a fine mesh is
// large).
//
// The template's downloads (the menu's "Download template (PDF)" and
// "(SVG)") lay out what the view shows, ribbon or rind, on the paper chosen,
// at the height of the model for printing.
import {download, fileName} from './downloads.js';
import {crashed} from './lifecycle.js';
import {say} from './panel.js';
import {state} from './state.js';
import {templatePdf, templateSvg} from './template.js';

const viewer = document.getElementById('viewer');
const button = document.getElementById('lay-flat');
const view = document.getElementById('flat-view');
const canvas = document.getElementById('flat-canvas');
const what = document.getElementById('flat-what');
const note = document.getElementById('flat-note');
const paper = document.getElementById('template-paper');

// The model for printing's height, as the page's 3MF has it.
const templateHeightMm = 80;

let shown = false;
let drawnFor = null;  // what the drawing on the canvas shows: keys, peel, choice and size

const outerRind = 'rgb(255, 51, 0)';
const cutEdge = 'rgb(255, 255, 255)';
const tabLine = 'rgba(255, 166, 0, 0.9)';
const turnLine = 'rgba(255, 255, 255, 0.45)';

function json(name) {
  return JSON.parse(Module.ccall(name, 'string', [], []));
}

function decimal(value) {
  return String(Number(value.toPrecision(4)));
}

// The points' box, and the transform that fits it into the canvas with a
// margin, y up on the plane and down on the canvas.
function fitter(lists, width, height) {
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (const list of lists)
    for (const [x, y] of list) {
      minX = Math.min(minX, x);
      maxX = Math.max(maxX, x);
      minY = Math.min(minY, y);
      maxY = Math.max(maxY, y);
    }
  const margin = 0.05 * Math.min(width, height);
  const scale = Math.min((width - 2 * margin) / Math.max(maxX - minX, 1e-9),
                         (height - 2 * margin) / Math.max(maxY - minY, 1e-9));
  const left = (width - scale * (maxX - minX)) / 2, top = (height - scale * (maxY - minY)) / 2;
  return p => [left + scale * (p[0] - minX), top + scale * (maxY - p[1])];
}

function tracePath(context, place, points, closed) {
  context.beginPath();
  points.forEach(function (p, i) {
    const [x, y] = place(p);
    if (i)
      context.lineTo(x, y);
    else
      context.moveTo(x, y);
  });
  if (closed)
    context.closePath();
}

function drawRibbon(context, ribbon, width, height, line) {
  const place = fitter(ribbon.pieces.map(piece => piece.cut), width, height);
  for (const piece of ribbon.pieces) {
    tracePath(context, place, piece.cut, true);
    context.strokeStyle = tabLine;
    context.lineWidth = line;
    context.setLineDash([4 * line, 3 * line]);
    context.stroke();
    context.setLineDash([]);
    tracePath(context, place, piece.outline, true);
    context.fillStyle = outerRind;
    context.fill();
    context.strokeStyle = cutEdge;
    context.stroke();
  }
  // Where each turn ends and the next begins: the generator at its station.
  context.strokeStyle = turnLine;
  context.beginPath();
  for (let turn = 1; turn < ribbon.turns; ++turn) {
    const s = turn * ribbon.slices;
    if (s < ribbon.upper.length && s < ribbon.lower.length) {
      const a = place(ribbon.upper[s]), b = place(ribbon.lower[s]);
      context.moveTo(a[0], a[1]);
      context.lineTo(b[0], b[1]);
    }
  }
  context.stroke();
  const pieces = ribbon.pieces.length === 1 ? '1 piece' : ribbon.pieces.length + ' pieces';
  const turns = ribbon.turns === 1 ? '1 turn' : ribbon.turns + ' turns';
  return 'The peeled ribbon unrolled from its cone: ' + turns + ' in ' + pieces + ', ' +
      decimal(ribbon.slantLength) + ' from the tip to the cut ring, a turn ' +
      decimal(ribbon.turnAngle * 180 / Math.PI) + '\u00b0 about the tip.';
}

function drawRind(context, rind, width, height, line) {
  const outline = rind.upper.concat(rind.lower.slice().reverse());
  const place = fitter([outline], width, height);
  tracePath(context, place, outline, true);
  context.fillStyle = outerRind;
  context.fill();
  // A narrow strip at this scale: its edges in the rind's colour too, so that it shows.
  context.strokeStyle = outerRind;
  context.lineWidth = line;
  context.stroke();
  return 'The whole rind laid flat along its spiral: ' + decimal(rind.length) + ' long, an area of ' +
      decimal(Math.abs(rind.area)) + ' (the viewer\u2019s units).';
}

function draw() {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(box.width * ratio)), height = Math.max(1, Math.round(box.height * ratio));
  // The rind is laid flat whole, peeled or not: the peel position is not its
  // to follow (playing, the ribbon is asked again at every column, the rind not).
  const rind = what.value === 'rind';
  const key = [Module.ccall('pageKeySequence', 'string', [], []), rind ? '' : Module._pagePeel(), what.value,
               width, height].join('|');
  if (key === drawnFor)
    return;
  drawnFor = key;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, width, height);
  context.lineJoin = 'round';
  const flat = json(what.value === 'rind' ? 'pageFlatRind' : 'pageFlatRibbon');
  let words;
  if (flat.error)
    words = what.value === 'rind' ? 'The rind cannot be laid flat: ' + flat.error + '.'
                                  : 'There is no ribbon yet to lay flat: peel a turn (Peel a turn, or u) first.';
  else
    words = what.value === 'rind' ? drawRind(context, flat, width, height, 1.5 * ratio)
                                  : drawRibbon(context, flat, width, height, 1.5 * ratio);
  canvas.dataset.drawn = flat.error ? 'none' : what.value;
  canvas.setAttribute('aria-label', words);
  if (note.textContent !== words)
    note.textContent = words;
}

function frame() {
  if (!shown)
    return;
  if (state.running) {
    try {
      draw();
    } catch (e) {
      crashed(e);
      return;
    }
  }
  requestAnimationFrame(frame);
}

export function setFlatShown(on) {
  shown = on;
  button.setAttribute('aria-checked', on ? 'true' : 'false');
  view.hidden = !on;
  viewer.classList.toggle('flat-shown', on);
  drawnFor = null;
  if (on)
    requestAnimationFrame(frame);
}

// The template of what the view shows as a file: 'svg' or 'pdf'.
function downloadTemplate(format) {
  if (!state.running)
    return;
  const rind = what.value === 'rind';
  const letter = paper.value === 'letter';
  let drawing;
  try {
    drawing = JSON.parse(Module.ccall(rind ? 'pageRindTemplatePaths' : 'pageTemplatePaths', 'string',
                                      ['number', 'number'], [templateHeightMm, letter ? 1 : 0]));
  } catch (e) {
    crashed(e);
    return;
  }
  if (drawing.error) {
    say('The template was not made: ' + drawing.error + '.');
    state.keyRefused = true;
    return;
  }
  const name = (rind ? '-rind' : '') + (format === 'pdf' && letter ? '-letter' : '') + '.' + format;
  if (format === 'svg') {
    download(templateSvg(drawing), fileName(name));
    return;
  }
  const pdf = templatePdf(drawing);
  if (typeof pdf === 'string') {
    say('The template was not made: ' + pdf + '.');
    state.keyRefused = true;
    return;
  }
  download(pdf, fileName(name));
}

export function attachFlatView() {
  button.addEventListener('click', function () {
    setFlatShown(!shown);
    state.canvas.focus({preventScroll: true});
  });
  what.addEventListener('change', function () {
    drawnFor = null;
  });
  document.getElementById('template-svg').addEventListener('click', function () { downloadTemplate('svg'); });
  document.getElementById('template-pdf').addEventListener('click', function () { downloadTemplate('pdf'); });
}
