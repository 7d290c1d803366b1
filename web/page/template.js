// The paper template of the peel laid flat as the page's own SVG and PDF
// files. The module lays the template out with the export tool's own code
// (pageTemplatePaths: the lines in millimetres, y down, and the sheets they
// are tiled over); here it is only written down: the SVG as text, one user
// unit a millimetre, each piece's cutting line as <path id="cut-N"> and its
// outline as <path id="ribbon-N">, as the tool's file has them; the PDF
// through jsPDF at true scale, one page per sheet of A4 or Letter, each
// with its overlap marks and label.
import {jsPDF} from 'jspdf';

// The pens of the tool's template, the same colours, widths (mm) and dashes.
const pens = {
  cut: {rgb: [0, 0, 0], width: 0.3, dash: 0},
  piece: {rgb: [1, 0.2, 0], width: 0.2, dash: 0},
  fold: {rgb: [0.3, 0.3, 0.3], width: 0.2, dash: 2},
  turn: {rgb: [0.6, 0.6, 0.6], width: 0.15, dash: 0},
  mark: {rgb: [0, 0.3, 0.9], width: 0.5, dash: 0},
  scale: {rgb: [0.1, 0.1, 0.1], width: 0.4, dash: 0},
  overlap: {rgb: [0, 0.3, 0.9], width: 0.15, dash: 1},
};

// Sheets a PDF template is tiled over at most, as the tool refuses more.
const maxSheets = 1000;
const pointsPerMm = 72 / 25.4;

function penOf(ink) {
  return pens[ink] || {rgb: [0, 0, 0], width: 0.2, dash: 0};
}

// A millimetre figure in the SVG: six decimals at most, as cairo writes them.
function mm(value) {
  return String(Number(value.toFixed(6)));
}

function escapeXml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function svgColour(rgb) {
  return 'rgb(' + rgb.map(v => Number((v * 100).toFixed(4)) + '%').join(',') + ')';
}

// The whole drawing on one canvas at true size.
export function templateSvg(drawing) {
  const out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
               '<svg xmlns="http://www.w3.org/2000/svg" width="' + mm(drawing.widthMm) + 'mm" height="' +
               mm(drawing.heightMm) + 'mm" viewBox="0 0 ' + mm(drawing.widthMm) + ' ' + mm(drawing.heightMm) +
               '" version="1.1">\n'];
  for (const line of drawing.lines) {
    if (line.points.length === 0)
      continue;
    const pen = penOf(line.ink);
    const id = line.ink === 'cut' ? ' id="cut-' + line.piece + '"'
        : line.ink === 'piece' ? ' id="ribbon-' + line.piece + '"' : '';
    const cap = line.ink === 'scale' ? 'butt' : 'round';
    const dash = pen.dash > 0 ? 'stroke-dasharray:' + pen.dash + ';' : '';
    const d = line.points.map((p, i) => (i ? 'L ' : 'M ') + mm(p[0]) + ' ' + mm(p[1])).join(' ') +
        (line.closed ? ' Z' : '');
    out.push('<path' + id + ' style="fill:none;stroke-width:' + pen.width + ';stroke-linecap:' + cap +
             ';stroke-linejoin:round;stroke:' + svgColour(pen.rgb) + ';' + dash + '" d="' + d + '"/>\n');
  }
  for (const text of drawing.texts)
    out.push('<text x="' + mm(text.at[0][0]) + '" y="' + mm(text.at[0][1]) + '" font-family="sans-serif" font-size="' +
             mm(text.sizeMm) + '">' + escapeXml(text.text) + '</text>\n');
  out.push('</svg>\n');
  return new Blob(out, {type: 'image/svg+xml'});
}

// The stretches of a line that come near a sheet's picture (low..high in
// drawing millimetres), each as an open run of points: a long strip over
// many sheets puts on each only its own part, as the tool's PDF does.
function runsNear(line, low, high) {
  const corners = line.closed && line.points.length ? line.points.concat([line.points[0]]) : line.points;
  const near = (a, b) => Math.max(a[0], b[0]) >= low[0] && Math.min(a[0], b[0]) <= high[0] &&
      Math.max(a[1], b[1]) >= low[1] && Math.min(a[1], b[1]) <= high[1];
  const runs = [];
  let run = [];
  for (let i = 0; i + 1 < corners.length; ++i) {
    if (near(corners[i], corners[i + 1])) {
      if (run.length === 0)
        run.push(corners[i]);
      run.push(corners[i + 1]);
    } else if (run.length) {
      runs.push(run);
      run = [];
    }
  }
  if (run.length)
    runs.push(run);
  return runs;
}

function stroke(pdf, ink, points, closed, dx, dy) {
  if (points.length === 0)
    return;
  const pen = penOf(ink);
  pdf.setDrawColor(...pen.rgb.map(v => Math.round(v * 255)));
  pdf.setLineWidth(pen.width);
  pdf.setLineCap(ink === 'scale' ? 'butt' : 'round');
  pdf.setLineDashPattern(pen.dash > 0 ? [pen.dash] : [], 0);
  pdf.moveTo(points[0][0] + dx, points[0][1] + dy);
  for (let i = 1; i < points.length; ++i)
    pdf.lineTo(points[i][0] + dx, points[i][1] + dy);
  if (closed)
    pdf.close();
  pdf.stroke();
}

// The caption's characters that the PDF's standard font has; others as '?'.
function latin1(text) {
  return text.replace(/[^\x20-\x7e\xa0-\xff]/g, '?');
}

function write(pdf, text, x, y) {
  pdf.setFontSize(text.sizeMm * pointsPerMm);
  pdf.text(latin1(text.text), x, y, {baseline: 'alphabetic'});
}

// The drawing tiled over its sheets: a PDF's bytes as a Blob, or a string
// saying why there is none.
export function templatePdf(drawing) {
  const sheets = drawing.sheet;
  if (sheets.pages.length > maxSheets)
    return 'the template would take ' + sheets.pages.length + ' sheets of ' + sheets.name + '; at most ' +
        maxSheets + ' are made';
  const size = [sheets.widthMm, sheets.heightMm];
  const pdf = new jsPDF({unit: 'mm', format: size, orientation: 'portrait', compress: true});
  pdf.setProperties({title: 'Zorvel Peel template'});
  pdf.setFont('helvetica', 'normal');
  pdf.setLineJoin('round');
  const margin = sheets.marginMm;
  sheets.pages.forEach(function (page, index) {
    if (index > 0)
      pdf.addPage(size, 'portrait');
    const from = page.from[0];
    const dx = margin - from[0], dy = margin - from[1];
    pdf.saveGraphicsState();
    pdf.rect(margin, margin, sheets.areaWidthMm, sheets.areaHeightMm, null);
    pdf.clip();
    pdf.discardPath();
    // A line's width beyond the picture's edge still shows on it.
    const low = [from[0] - 1, from[1] - 1];
    const high = [from[0] + sheets.areaWidthMm + 1, from[1] + sheets.areaHeightMm + 1];
    for (const line of drawing.lines)
      for (const run of runsNear(line, low, high))
        stroke(pdf, line.ink, run, false, dx, dy);
    for (const text of drawing.texts)
      write(pdf, text, text.at[0][0] + dx, text.at[0][1] + dy);
    pdf.restoreGraphicsState();
    for (const mark of page.marks)
      stroke(pdf, mark.ink, mark.points, mark.closed, 0, 0);
    if (sheets.pages.length > 1)
      write(pdf, {sizeMm: 3, text: page.label}, margin, sheets.heightMm - margin / 3);
  });
  return pdf.output('blob');
}
