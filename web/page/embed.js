// The picture alone, for another page to hold in a frame: embed=1 in the
// address leaves out the heading, the panel and the key table, and the
// picture with its small control bar fills the frame at any size.
//
// A frame in a long page must not trap the reader's scrolling: there the
// wheel scrolls the page around the frame, and zooms only with the
// platform's zoom modifier held (Ctrl; on Apple's systems Command as well).
// Touchpads send their pinch as a wheel with Ctrl held, so a pinch still
// zooms, and fingers on a touch screen pinch through pointer events as on
// the whole page.
export const embedded = /(?:^|&)embed=1(?:&|$)/.test(location.hash.replace(/^#/, ''));
if (embedded)
  document.documentElement.classList.add('embed');

const apple = /Mac|iPhone|iPad/.test(navigator.platform || '');
const modifierName = apple ? '⌘ or Ctrl' : 'Ctrl';
let noteShown = false;

// Whether a wheel over the picture zooms it; otherwise it is left to the
// browser, which scrolls the page around the frame, and the first time a
// short note over the picture says how to zoom.
export function wheelZooms(event) {
  if (!embedded || event.ctrlKey || (apple && event.metaKey))
    return true;
  if (!noteShown) {
    noteShown = true;
    const note = document.createElement('p');
    note.id = 'wheel-note';
    note.setAttribute('role', 'status');
    note.textContent = 'Hold ' + modifierName + ' while scrolling to zoom the picture.';
    document.getElementById('stage').append(note);
    setTimeout(function () { note.hidden = true; }, 4000);
  }
  return false;
}
