// "Record a film": what the page shows (the spin, the peel played on the
// timeline, the view as dragged and zoomed) as a WebM film, made frame by
// frame rather than captured from the screen, so that it is the same on
// every machine and never stutters. Each frame is drawn for its own time
// through the module (one step of the spin, as the shot tool's frames, and
// the timeline's play moved on by one frame's time), read from the canvas,
// encoded by the browser's own video encoder (WebCodecs: VP9, or VP8 where
// that is all it offers) and put into a WebM file by Mediabunny's muxer.
// While it records the page's own frames wait, and a bar shows how far it
// has got.
import {BufferTarget, EncodedPacket, EncodedVideoPacketSource, Output, WebMOutputFormat} from 'mediabunny';
import {download, fileName} from './downloads.js';
import {progress} from './elements.js';
import {crashed} from './lifecycle.js';
import {say} from './panel.js';
import {state} from './state.js';
import {holdPlay, stepPlay} from './timeline.js';

export const filmFps = 30;

const recordButton = document.getElementById('record-film');
const lengthChoice = document.getElementById('film-length');
let recording = false;

// The codecs to try, best first: as WebCodecs names them, and as the muxer.
const codecs = [{encoder: 'vp09.00.10.08', muxer: 'vp9'}, {encoder: 'vp8', muxer: 'vp8'}];

// The first codec the browser can encode at this size, or null.
async function chooseCodec(width, height) {
  if (typeof VideoEncoder === 'undefined')
    return null;
  for (const codec of codecs) {
    const config = {codec: codec.encoder, width, height, framerate: filmFps,
                    bitrate: Math.max(1e6, Math.min(2e7, width * height * filmFps / 2)), latencyMode: 'quality'};
    try {
      const answer = await VideoEncoder.isConfigSupported(config);
      if (answer.supported)
        return {codec, config: answer.config};
    } catch (e) {
      // Not this one: the next.
    }
  }
  return null;
}

function nextTask() {
  return new Promise(function (resolve) { setTimeout(resolve, 0); });
}

// Records frames frames; the film's bytes, or null when the viewer stopped
// meanwhile.
async function recordFrames(frames, chosen, width, height, bar) {
  const output = new Output({format: new WebMOutputFormat(), target: new BufferTarget()});
  const source = new EncodedVideoPacketSource(chosen.codec.muxer);
  output.addVideoTrack(source, {frameRate: filmFps});
  await output.start();
  let muxed = Promise.resolve();
  let failure = null;
  const encoder = new VideoEncoder({
    output: function (chunk, meta) {
      const packet = EncodedPacket.fromEncodedChunk(chunk);
      muxed = muxed.then(function () { return source.add(packet, meta); });
    },
    error: function (e) { failure = e; },
  });
  encoder.configure(chosen.config);
  // The canvas's picture copied at once after it is drawn (a WebGL canvas
  // keeps it only until the browser shows it), cut to the film's even size.
  const copy = document.createElement('canvas');
  copy.width = width;
  copy.height = height;
  const context = copy.getContext('2d');
  const step = 1e6 / filmFps;
  for (let k = 0; k < frames; ++k) {
    if (!state.running || failure)
      break;
    if (k === 0) {
      Module._pageDrawStill();
    } else {
      stepPlay(1 / filmFps);
      Module._pageDrawFrame(1);
    }
    context.drawImage(state.canvas, 0, 0);
    const frame = new VideoFrame(copy, {timestamp: Math.round(k * step), duration: Math.round(step)});
    encoder.encode(frame, {keyFrame: k % (2 * filmFps) === 0});
    frame.close();
    bar.value = k + 1;
    // Room for the encoder to catch up, and for the bar to show.
    while (encoder.encodeQueueSize > 4)
      await nextTask();
    await nextTask();
  }
  if (failure || !state.running) {
    encoder.close();
    if (failure)
      throw failure;
    return null;
  }
  await encoder.flush();
  encoder.close();
  await muxed;
  await output.finalize();
  return output.target.buffer;
}

async function recordFilm() {
  if (!state.running || recording || !progress.hidden)
    return;
  const width = state.canvas.width & ~1, height = state.canvas.height & ~1;
  const chosen = await chooseCodec(width, height);
  if (chosen === null) {
    say('This browser cannot record a film: it has no video encoder for WebM (WebCodecs\u2019 ' +
        'VideoEncoder with VP9 or VP8). A current Chrome, Edge or Firefox has one.');
    return;
  }
  const frames = Math.round(Number(lengthChoice.value) * filmFps);
  recording = true;
  progress.textContent = 'Recording a film of ' + lengthChoice.value + ' s, frame by frame: ';
  const bar = document.createElement('progress');
  bar.max = frames;
  bar.value = 0;
  bar.setAttribute('aria-label', 'Recording the film');
  progress.append(bar);
  progress.hidden = false;
  const name = fileName('.webm');
  Module._pageHoldFrames(1);
  holdPlay(true);
  try {
    const bytes = await recordFrames(frames, chosen, width, height, bar);
    if (bytes !== null)
      download(new Blob([bytes], {type: 'video/webm'}), name);
  } catch (e) {
    if (!state.running)
      return;
    say('The film was not made: ' + e.message + '.');
  } finally {
    recording = false;
    holdPlay(false);
    progress.hidden = true;
    progress.textContent = '';
    if (state.running)
      Module._pageHoldFrames(0);
  }
}

export function attachRecorder() {
  recordButton.addEventListener('click', function () {
    recordFilm().catch(crashed);
  });
}
