// The page around the canvas screen (platform/canvas.cpp): starts the
// program, puts each page it shows on #screen, pixel for pixel, and on
// #picture as the 4:3 picture of a VGA monitor, hands it the keys typed, and
// saves the picture on view. With ?bench it runs the frame benchmark instead.

import createArmsim from './armsim.js';
import { decodeKey } from './keys.js';
import { encodePng } from './png.js';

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
const screenContext = screen.getContext('2d');
const pictureContext = picture.getContext('2d');
// The page scaled up by a whole factor, nearest neighbour: the middle step.
const upscaled = document.createElement('canvas');
const upscaledContext = upscaled.getContext('2d');

let program = null;
let framesShown = 0;
// The page on view and its palette, kept for "Save picture".
const shownIndices = new Uint8Array(width * height);
const shownPalette = new Uint32Array(16);

// Codes typed that the program has not taken yet, and the end of its wait
// for them.
const typed = [];
let wakeProgram = null;

function say(...parts) {
  message.replaceChildren(...parts);
}

function kbd(text) {
  const element = document.createElement('kbd');
  element.textContent = text;
  return element;
}

function stop(text) {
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

function show(pixels, page, palette) {
  const heap = program.HEAPU8;
  const rgba = new Uint8ClampedArray(heap.buffer, pixels, width * height * 4);
  screenContext.putImageData(new ImageData(rgba, width, height), 0, 0);
  shownIndices.set(heap.subarray(page, page + width * height));
  shownPalette.set(program.HEAPU32.subarray(palette / 4, palette / 4 + 16));
  framesShown += 1;
  screen.dataset.frames = String(framesShown);
  queuePicture();
}

function takeKeys(codes, capacity) {
  const taken = typed.splice(0, capacity);
  program.HEAPU8.set(taken, codes);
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
  screen.dataset.ended = 'true';
  document.body.className = 'ended';
  say('armsim has ended. Reload the page (', kbd('F5'), ' or ', kbd('Ctrl'), '+', kbd('R'), ') to start it again.');
}

// --- Keys and the button ---------------------------------------------------

function onKeyDown(event) {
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
  typed.push(...codes);
  if (wakeProgram) wakeProgram();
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

function showHelp() {
  say(kbd('1'), ' ', kbd('2'), ' ', kbd('3'), ' select a joint, ', kbd('←'), ' ', kbd('→'), ' turn it, ',
    kbd('Space'), ' opens or closes the clamp, ', kbd('Esc'), ' ends.');
}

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

async function start() {
  const bench = new URLSearchParams(location.search).has('bench');
  program = await createArmsim({
    armsimShow: show,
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
  showHelp();
  program.callMain([]);
}

start().catch(failed);
