// What the parts of the page share about the viewer shown now. One object,
// so that every part reads and writes the same values.
export const state = {
  canvas: document.getElementById('canvas'),  // replaced by a fresh one at each start
  started: false,       // the module is up and draws
  running: false,       // and takes keys (not while the address is replayed)
  promptShown: true,    // no key sent yet: the page's words on how to start the spin stand
  keyRefused: false,    // the message says why the last key (or model) was refused
  keyTextLimit: 0,      // the key syntax's limit on a sequence's length
  canvasSize: null,     // the canvas's size in device pixels, once laid out
  // The address the viewer was started from (without '#'), and the view it
  // showed when Escape ended it, for starting it again as it was.
  launchedFragment: location.hash.replace(/^#/, ''),
  resumeFragment: '',
  launches: 0,
};
