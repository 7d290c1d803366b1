// The page around the viewer: loads the WebAssembly build into the canvas
// (showing how far the download has got), sizes the canvas to the layout,
// shows what the viewer prints and what it shows in words, sends the keys of
// the keyboard, the key table and the control bar, turns the fruit as the
// pointer drags it, zooms and fits the picture, plays the peel on a
// timeline, sets the settings with sliders, draws the peel's geometry over
// the picture, lays the peel flat beside it, replays the view in the
// address, copies the address of the view shown, saves its picture (PNG),
// its models (glTF, and 3MF for printing), a film of it (WebM) and its
// paper template (SVG, PDF) as files, and starts the viewer
// afresh, as it was or as at start-up, without reloading the page.
//
// Each part lives in a file of its own in this folder; the page's build
// joins them, from this one, into the one script the page loads (page.js).
// The first three only add to the page: the frame's interface for its
// host, the share dialog, the worker for offline use.
import './hostMessages.js';
import './share.js';
import './install.js';
import {copyLink, refreshLink} from './address.js';
import {downloadModel, savePicture} from './downloads.js';
import {fitButton, keyButtons, link, message, modelButton, printButton, saveButton, viewerCode,
        viewerSection} from './elements.js';
import {pressButton, takeKeys} from './keys.js';
import {hasWebGL2, launch, noteRuntimeListeners, watchCanvasSize} from './lifecycle.js';
import {cannotStart, onStateShown, say, setButtons} from './panel.js';
import {attachCanvas, fitPicture, showPicture, zoomBy, zoomStep} from './pointer.js';
import {state} from './state.js';
import {attachGeometry} from './geometry.js';
import {attachSliders} from './sliders.js';
import {attachTimeline} from './timeline.js';
import {attachRecorder} from './recorder.js';
import {attachFlatView} from './flatView.js';

function toggleFullscreen() {
  if (document.fullscreenElement)
    document.exitFullscreen();
  else if (viewerSection.requestFullscreen)
    viewerSection.requestFullscreen().catch(function (e) { say('Fullscreen was refused: ' + e.message); });
}

// After a control has done its work the keys go to the picture again (a
// fresh one after a start), and the page stays where it is.
function thenPicture(handle) {
  return function (event) {
    handle(event);
    if (!document.body.dataset.ended)
      state.canvas.focus({preventScroll: true});
  };
}

function main() {
  setButtons(false);
  if (!viewerCode && location.protocol === 'file:') {
    cannotStart('This page cannot start from a file on the disk: browsers load its WebAssembly part ' +
                '(zorvel-peel.wasm) only from a web server. Open zorvel-peel.html from the same folder ' +
                'instead, which holds the whole viewer in one file, or serve this folder ' +
                '(scripts/run-web.sh does). ');
    const oneFile = document.createElement('a');
    oneFile.href = 'zorvel-peel.html';
    oneFile.textContent = 'Open zorvel-peel.html';
    message.append(oneFile);
    return;
  }
  if (!hasWebGL2()) {
    cannotStart('This browser cannot show the viewer: it offers no WebGL 2. ' +
                'Try a current Firefox, Chrome, Edge or Safari, or turn on hardware acceleration.');
    return;
  }

  // The sliders' own keys are read before the page takes every key from the runtime.
  attachTimeline();
  attachSliders();
  attachGeometry();
  onStateShown(showPicture);
  attachRecorder();
  attachFlatView();
  takeKeys();
  attachCanvas(state.canvas);

  for (const button of keyButtons)
    button.addEventListener('click', function () { pressButton(button); });
  saveButton.addEventListener('click', thenPicture(savePicture));
  modelButton.addEventListener('click', thenPicture(function () { downloadModel(false); }));
  printButton.addEventListener('click', thenPicture(function () { downloadModel(true); }));
  fitButton.addEventListener('click', thenPicture(fitPicture));
  document.getElementById('zoom-in').addEventListener('click', thenPicture(function () { zoomBy(zoomStep); }));
  document.getElementById('zoom-out').addEventListener('click', thenPicture(function () { zoomBy(1 / zoomStep); }));
  document.getElementById('fullscreen').addEventListener('click', thenPicture(toggleFullscreen));
  document.getElementById('start-over').addEventListener('click', thenPicture(function () { launch(''); }));
  document.getElementById('restart').addEventListener('click',
                                                      thenPicture(function () { launch(state.resumeFragment); }));
  link.addEventListener('click', thenPicture(function (event) {
    event.preventDefault();
    copyLink();
  }));
  for (const type of ['pointerenter', 'pointerdown', 'focus', 'contextmenu', 'dragstart'])
    link.addEventListener(type, refreshLink);
  // Following a link to another view of this page changes only the address's
  // fragment; the viewer starts afresh from it.
  window.addEventListener('hashchange', function () { launch(location.hash.replace(/^#/, '')); });
  document.addEventListener('fullscreenchange', function () {
    document.getElementById('fullscreen').setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false');
  });

  watchCanvasSize();
  noteRuntimeListeners();
  launch(state.launchedFragment);
}

main();
