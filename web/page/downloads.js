// The files the page gives away: the picture as PNG, the mesh on screen as
// glTF (.glb), and its closed solids for printing as 3MF; the film
// (recorder.js) is named and given away the same way.
import {progress} from './elements.js';
import {crashed} from './lifecycle.js';
import {say} from './panel.js';
import {state} from './state.js';

// A file name after the view's keys, in ASCII letters, digits, '-' and '_'
// alone, so that every file system, shell and mail takes it as it is: a
// key's repeat count follows it (u16), '-' parts the keys, a named key is
// its name (Down) and any other character that is not a letter or a digit
// is '_'; cut at 100 characters. The ending given follows.
export function fileName(ending) {
  const keys = Module.ccall('pageKeySequence', 'string', [], []);
  const name = keys.replace(/<(\w+)>/g, '$1').replace(/\*/g, '').replace(/ /g, '-')
      .replace(/[^A-Za-z0-9-]/g, '_').slice(0, 100);
  return (name === '' ? 'zorvel-peel' : 'zorvel-peel-' + name) + ending;
}

export function download(blob, name) {
  const anchor = document.createElement('a');
  anchor.href = URL.createObjectURL(blob);
  anchor.download = name;
  document.body.appendChild(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(function () { URL.revokeObjectURL(anchor.href); }, 60000);
}

// The picture as it is now, drawn again at once and read in the same
// moment, as a PNG download.
export function savePicture() {
  if (!state.running)
    return;
  Module._pageDrawStill();
  const name = fileName('.png');
  state.canvas.toBlob(function (blob) { download(blob, name); }, 'image/png');
}

// The mesh on screen as a glTF file (.glb), made in the module by the
// export tool's own code; its bytes leave the module's memory at once.
// The model of a large mesh takes a second or more to make: the page says
// so first, and lets the browser show it before the work begins.
// forPrinting: closed solids as a .3mf (made as the export tool makes it),
// or else the mesh as drawn, as a .glb.
export function downloadModel(forPrinting) {
  if (!state.running || !progress.hidden)
    return;
  progress.textContent = forPrinting ? 'Making the model for printing of the mesh on screen.'
                                     : 'Making the model of the mesh on screen.';
  progress.hidden = false;
  requestAnimationFrame(function () { setTimeout(function () { makeModel(forPrinting); }, 0); });
}

function makeModel(forPrinting) {
  if (!state.running)
    return;  // stopped meanwhile: stopping hid the progress
  let size;
  try {
    size = forPrinting ? Module._pageMakePrintModel() : Module._pageMakeModel();
  } catch (e) {
    crashed(e);
    return;
  }
  progress.hidden = true;
  if (size < 0) {
    say('The model was not made: ' + Module.ccall('pageModelError', 'string', [], []) + '.');
    state.keyRefused = true;
    return;
  }
  const at = Module._pageModelBytes();
  const blob = new Blob([Module.HEAPU8.subarray(at, at + size)],
                        {type: forPrinting ? 'model/3mf' : 'model/gltf-binary'});
  Module._pageReleaseModel();
  download(blob, fileName(forPrinting ? '.3mf' : '.glb'));
}
