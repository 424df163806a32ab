// The page around the canvas screen (platform/screen/canvas/canvas.cpp):
// starts the program, puts each page it shows on #screen, pixel for pixel,
// and on #picture as the 4:3 picture of a VGA monitor, hands it the keys
// typed, the touch controls' keys and the gamepads' buttons, shows the words
// it sends, and saves the picture on view. With ?bench it runs the frame
// benchmark instead. Once loaded, it has the service worker (sw.js) keep its
// files for offline visits.

import createArmsim from './armsim.js';
import { repeats, watchPads } from './gamepad.js';
import { decodeKey } from './keys.js';
import { encodePng } from './png.js';
import { Holds } from './repeat.js';
import { TouchControls } from './touch.js';

const width = 640;
const height = 350;
// The largest whole factor of the first scaling step: at 8 the middle
// picture is 5120 x 2800 pixels, 57 MB, and more would add nothing a screen
// can show.
const maxFactor = 8;

const screen = document.getElementById('screen');
const picture = document.getElementById('picture');
const stage = document.getElementById('stage');
const message = document.getElementById('message');
const saveButton = document.getElementById('save');
const help = document.getElementById('help');
const screenContext = screen.getContext('2d');
const pictureContext = picture.getContext('2d');
// The page scaled up by a whole factor, nearest neighbour: the middle step.
const upscaled = document.createElement('canvas');
const upscaledContext = upscaled.getContext('2d');

let program = null;
// The page on view and its palette, kept for "Save picture".
const shownIndices = new Uint8Array(width * height);
const shownPalette = new Uint32Array(16);

// What the program has not taken yet: key codes (0 to 255) and pad buttons
// (256 and up), and the end of its wait for them.
const typed = [];
let wakeProgram = null;
// A pad button in the queue: the program maps it to keys (pad.h).
const padEntry = 256;

function push(entries) {
  typed.push(...entries);
  if (wakeProgram) wakeProgram();
}

const controls = new TouchControls(push);
const padHolds = new Holds();

function say(...parts) {
  message.replaceChildren(...parts);
}

function kbd(text) {
  const element = document.createElement('kbd');
  element.textContent = text;
  return element;
}

function stop(text) {
  controls.end();
  say(text);
  document.body.className = 'stopped';
  removeEventListener('keydown', onKeyDown, true);
}

// --- The picture: the page at 4:3, all pixel rows alike -------------------
//
//   #screen 640 x 350 --nearest, whole factor k--> 640k x 350k --smooth--> #picture
//
// k is the smallest factor at which the middle picture is at least as large
// as #picture both ways, so the smooth step only ever shrinks it. #picture
// has as many pixels as the screen has device pixels there.

// The largest 4:3 rectangle inside width x height device pixels.
function fourByThree(w, h) {
  return w * 3 > h * 4 ? { w: Math.floor((h * 4) / 3), h } : { w, h: Math.floor((w * 3) / 4) };
}

let pictureQueued = false;

function drawPicture() {
  pictureQueued = false;
  if (picture.width === 0 || picture.height === 0) return;
  const factor = Math.min(maxFactor, Math.max(1, Math.ceil(picture.width / width), Math.ceil(picture.height / height)));
  if (upscaled.width !== factor * width) {
    upscaled.width = factor * width;
    upscaled.height = factor * height;
  }
  upscaledContext.imageSmoothingEnabled = false;
  upscaledContext.drawImage(screen, 0, 0, upscaled.width, upscaled.height);
  pictureContext.imageSmoothingEnabled = true;
  pictureContext.imageSmoothingQuality = 'high';
  pictureContext.drawImage(upscaled, 0, 0, picture.width, picture.height);
}

// Once per frame of the display at most: a held key may show pages faster.
function queuePicture() {
  if (pictureQueued) return;
  pictureQueued = true;
  requestAnimationFrame(drawPicture);
}

// The picture's CSS size is its pixels over devicePixelRatio.
function fitPicture() {
  const ratio = window.devicePixelRatio || 1;
  const box = stage.getBoundingClientRect();
  const frame = fourByThree(Math.round(box.width * ratio), Math.round(box.height * ratio));
  if (picture.width !== frame.w || picture.height !== frame.h) {
    picture.width = frame.w;
    picture.height = frame.h;
  }
  picture.style.width = `${frame.w / ratio}px`;
  picture.style.height = `${frame.h / ratio}px`;
  drawPicture();
}

// A window moved to another screen may change the device pixels alone.
function watchRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
    fitPicture();
    watchRatio();
  }, { once: true });
}

function watchSize() {
  new ResizeObserver(fitPicture).observe(stage);
  watchRatio();
}

// --- The program's side (EM_JS in canvas.cpp) -----------------------------

// `frame` counts as the native frame log does; 0 for the pages of start-up
// that are no frame (the blank screen, the background colour).
function show(pixels, page, palette, frame) {
  const heap = program.HEAPU8;
  const rgba = new Uint8ClampedArray(heap.buffer, pixels, width * height * 4);
  screenContext.putImageData(new ImageData(rgba, width, height), 0, 0);
  shownIndices.set(heap.subarray(page, page + width * height));
  shownPalette.set(program.HEAPU32.subarray(palette / 4, palette / 4 + 16));
  if (frame > 0) screen.dataset.frames = String(frame);
  queuePicture();
}

// The words always begin "joint N", N the selected joint.
function caption(text) {
  say(text);
  const selected = /^joint ([1-3])\b/.exec(text);
  if (selected) controls.select(Number(selected[1]));
}

// Fills the program's uint16 entries at `entries` (a byte address).
function takeKeys(entries, capacity) {
  const taken = typed.splice(0, capacity);
  program.HEAPU16.set(taken, entries / 2);
  return taken.length;
}

function waitForKey(timeoutMs) {
  return new Promise((resolve) => {
    const timer = timeoutMs >= 0 ? setTimeout(wake, timeoutMs) : null;
    function wake() {
      clearTimeout(timer);
      wakeProgram = null;
      resolve();
    }
    wakeProgram = wake;
  });
}

function ended() {
  removeEventListener('keydown', onKeyDown, true);
  letGo();
  controls.end();
  pads?.stop();
  screen.dataset.ended = 'true';
  document.body.classList.add('ended');
  say('armsim has ended. Reload the page (', kbd('F5'), ' or ', kbd('Ctrl'), '+', kbd('R'), ') to start it again.');
}

// --- Keys, gamepads, the buttons -------------------------------------------

function onKeyDown(event) {
  // The help has the keys while it is open: Escape closes it.
  if (help.open) return;
  const { codes, handled } = decodeKey({
    key: event.key,
    code: event.code,
    ctrlKey: event.ctrlKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    isComposing: event.isComposing,
    altGraph: event.getModifierState('AltGraph'),
  });
  if (handled) event.preventDefault();
  if (codes.length === 0) return;
  controls.stepAside();
  push(codes);
}

let pads = null;

// A press goes to the program at once; a held turn repeats. The page takes
// no pad while it has not the focus, as it takes no key then.
function onPad({ pad, button, down }) {
  const id = `${pad} ${button}`;
  if (!down) {
    padHolds.release(id);
    return;
  }
  if (!document.hasFocus() || help.open) return;
  controls.stepAside();
  padHolds.press(id, () => push([padEntry + button]), repeats(button));
}

// Nothing held goes on repeating once the page has lost the focus or is
// hidden: the finger or button is let go of as far as the program knows.
function letGo() {
  controls.letGo();
  padHolds.releaseAll();
}

function stamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
}

async function savePicture() {
  // The button keeps no focus: Space and Enter belong to the program.
  saveButton.blur();
  const bytes = await encodePng(shownIndices, width, height, shownPalette);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
  link.download = `armsim-${stamp(new Date())}.png`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

// --- Start ----------------------------------------------------------------

// The first failure is the one to tell; the browser's console has the rest.
let running = false;  // loaded: a failure from now on is the program's
let failedAlready = false;

function failed(error) {
  console.error(error);
  if (failedAlready) return;
  failedAlready = true;
  stop(running
    ? 'armsim stopped with an error (the browser\'s console has the details): reload the page to start it again.'
    : 'armsim could not be loaded (armsim.js or armsim.wasm is missing, or the server refused it): reload the page to try again.');
}

// The help's buttons keep no focus either, and closing it gives the keys
// back to the program.
function watchHelp() {
  const opener = document.getElementById('help-open');
  opener.addEventListener('click', () => {
    opener.blur();
    help.showModal();
  });
  help.addEventListener('close', () => document.activeElement?.blur());
  // A tap beside the help's box closes it.
  help.addEventListener('click', (event) => {
    if (event.target === help) help.close();
  });
}

// The worker keeps the page's files for offline visits. Where it cannot
// (no service workers, storage refused or full), the page goes on online.
function keepForOffline() {
  navigator.serviceWorker?.register('sw.js').catch((error) => {
    console.warn('armsim will not work offline here:', error);
  });
}

async function start() {
  const bench = new URLSearchParams(location.search).has('bench');
  program = await createArmsim({
    armsimShow: show,
    armsimCaption: caption,
    armsimTakeKeys: takeKeys,
    armsimWaitForKey: waitForKey,
    armsimEnded: ended,
    onAbort: failed,
  });
  running = true;
  watchSize();
  saveButton.disabled = false;
  saveButton.addEventListener('click', savePicture);
  if (bench) {
    say('Measuring the cost of a frame.');
    // Lets the message show before the page is busy for a second.
    await new Promise((resolve) => setTimeout(resolve, 50));
    const output = document.getElementById('bench');
    output.value = `frame_ns=${Math.round(program._armsim_frame_bench())}`;
    output.hidden = false;
    say('The frame benchmark has run.');
    return;
  }
  addEventListener('keydown', onKeyDown, true);
  addEventListener('blur', letGo);
  addEventListener('pagehide', letGo);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') letGo();
  });
  pads = watchPads(onPad);
  watchHelp();
  program.callMain([]);
  keepForOffline();
}

start().catch(failed);
