// The page's elements that the script works on, found once. The canvas is
// not among them: each start of the viewer draws on a canvas of its own
// (state.js holds the current one).
export const viewerSection = document.getElementById('viewer');
export const loading = document.getElementById('loading');
export const loadingText = document.getElementById('loading-text');
export const loadingBar = document.getElementById('loading-bar');
export const output = document.getElementById('output');
export const message = document.getElementById('message');
export const progress = document.getElementById('progress');
export const focusHint = document.getElementById('focus-hint');
export const spinHint = document.getElementById('spin-hint');
export const link = document.getElementById('link');
export const linkNote = document.getElementById('link-note');
export const saveButton = document.getElementById('save');
export const modelButton = document.getElementById('model');
export const printButton = document.getElementById('print-model');
export const spinButton = document.getElementById('spin');
export const fitButton = document.getElementById('fit');
export const fitNote = document.getElementById('fit-note');
export const restartRow = document.getElementById('restart-row');
export const stateList = document.getElementById('state');
// The key table's buttons and the bar's that press a key.
export const keyButtons = Array.from(document.querySelectorAll('#key-table button, #bar button[data-key]'));
export const viewButtons = ['fit', 'zoom-in', 'zoom-out', 'fullscreen', 'start-over', 'geometry', 'play',
                            'peel-position', 'play-speed', 'play-repeat', 'record-film', 'film-length',
                            'lay-flat', 'template-pdf', 'template-svg', 'template-paper', 'flat-what']
    .map(id => document.getElementById(id));
// The one-file page carries the module inside it; the five-file page loads
// zorvel-peel.js (and its .wasm) from the server.
export const viewerCode = document.getElementById('viewer-code');
// The timeline under the picture, the geometry switch and its panel, and the
// sliders' groups.
export const playButton = document.getElementById('play');
export const peelSlider = document.getElementById('peel-position');
export const peelValue = document.getElementById('peel-value');
export const playSpeed = document.getElementById('play-speed');
export const playRepeat = document.getElementById('play-repeat');
export const geometryButton = document.getElementById('geometry');
export const geometryOverlay = document.getElementById('geometry-overlay');
export const geometryPanel = document.getElementById('geometry-panel');
export const figuresList = document.getElementById('figures');
export const sliderGroups = Array.from(document.querySelectorAll('#settings .sliders'));
export const menu = document.getElementById('menu');
