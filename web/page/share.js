// "Share": the link to the view on screen, as an address to copy, as a QR
// code to scan from the projector with a phone, and as an <iframe> snippet
// that shows the same view, picture only (embed=1), in another page.
import qrcode from 'qrcode-generator';
import {refreshLink, viewAddress} from './address.js';
import {state} from './state.js';

// The snippet's frame: a picture with room for its bar under it.
export const frameSize = [640, 480];
// The QR code's modules are drawn this many pixels wide at least, with the
// four-module margin readers need, and shown at most this many CSS pixels
// wide: big enough to scan from the back of a room off a projector.
const modulePixels = 10;

function escapeAttribute(text) {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

export function frameSnippet(address) {
  return '<iframe src="' + escapeAttribute(address) + '" width="' + frameSize[0] + '" height="' +
         frameSize[1] + '" title="Zorvel Peel: the peeled fruit, turned and zoomed with the pointer" ' +
         'allow="fullscreen; clipboard-write" style="border: 0; max-width: 100%"></iframe>';
}

function drawCode(canvas, text) {
  const code = qrcode(0, 'M');
  code.addData(text, 'Byte');
  code.make();
  const count = code.getModuleCount();
  const size = (count + 8) * modulePixels;
  canvas.width = canvas.height = size;
  const context = canvas.getContext('2d');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, size, size);
  context.fillStyle = '#000';
  for (let row = 0; row < count; ++row) {
    for (let column = 0; column < count; ++column) {
      if (code.isDark(row, column))
        context.fillRect((column + 4) * modulePixels, (row + 4) * modulePixels, modulePixels, modulePixels);
    }
  }
}

function element(tag, properties, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function copyButton(label, field, note) {
  const button = element('button', {type: 'button', textContent: label});
  button.addEventListener('click', function () {
    field.select();
    const done = () => { note.textContent = label.replace('Copy', 'Copied'); };
    const failed = () => { note.textContent = 'The browser did not let the page copy it; it is selected.'; };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(field.value).then(done, failed);
    else
      failed();
  });
  return button;
}

// The dialog is made once, on the first "Share", and written afresh each
// time it opens: the view may have changed meanwhile.
let dialog = null;
let fields = null;

function makeDialog() {
  const link = element('input', {id: 'share-link', readOnly: true, type: 'url'});
  const snippet = element('textarea', {id: 'share-snippet', readOnly: true, rows: 4});
  const note = element('p', {id: 'share-note', className: 'note'});
  note.setAttribute('role', 'status');
  const code = element('canvas', {id: 'share-code'});
  code.setAttribute('role', 'img');
  code.setAttribute('aria-label', 'QR code of the link to this view');
  const close = element('button', {type: 'button', textContent: 'Close'});
  dialog = element('dialog', {id: 'share'},
    element('h2', {id: 'share-heading', textContent: 'Share this view'}),
    code,
    element('p', {}, element('label', {htmlFor: 'share-link', textContent: 'Link, for a phone or a message'})),
    element('p', {className: 'share-row'}, link, copyButton('Copy link', link, note)),
    element('p', {}, element('label', {htmlFor: 'share-snippet', textContent: 'For your own page (picture only)'})),
    element('p', {className: 'share-row'}, snippet, copyButton('Copy snippet', snippet, note)),
    note, close);
  dialog.setAttribute('aria-labelledby', 'share-heading');
  close.addEventListener('click', function () { dialog.close(); });
  dialog.addEventListener('close', function () {
    if (state.running)
      state.canvas.focus({preventScroll: true});
  });
  document.body.append(dialog);
  fields = {link, snippet, note, code};
}

export function openShare() {
  if (!state.running)
    return;
  refreshLink();
  if (!dialog)
    makeDialog();
  if (Module._pageKeySequenceLength() > state.keyTextLimit) {
    fields.link.value = fields.snippet.value = '';
    fields.note.textContent = 'No link to this view: the keys pressed so far are too many for an address.';
    fields.code.hidden = true;
  } else {
    const address = viewAddress(false);
    fields.link.value = address;
    fields.snippet.value = frameSnippet(viewAddress(true));
    fields.note.textContent = '';
    fields.code.hidden = false;
    drawCode(fields.code, address);
  }
  dialog.showModal();
}

// The control itself, in the bar beside the link.
const button = element('button', {type: 'button', id: 'share-button', textContent: 'Share'});
button.dataset.embedKeeps = '';
document.getElementById('link').before(button);
button.addEventListener('click', openShare);
