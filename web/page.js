// The page around the canvas screen (platform/screen/canvas/canvas.cpp):
// starts the program, puts each page it shows on #screen, pixel for pixel,
// and on #picture as the 4:3 picture of a VGA monitor, hands it the keys
// typed, the touch controls' keys and the gamepads' buttons, shows the words
// it sends, and saves the picture on view. The session so far can be shared
// as a link, saved as a GIF, and a session file opened and played; a link's
// session is played when the page opens. A screen reader has the picture's
// description (the program's words for the pose) and hears what changes.
// With ?bench it runs the frame benchmark instead. Once loaded, it has the service worker (sw.js) keep its
// files for offline visits.

import { Announcer } from './announce.js';
import { decodeKey } from './keys.js';
import { Program, recordGif } from './program.js';
import { largestSession, padEntry } from './tables.js';

// What only a button or a link needs comes on first use, so that the first
// frame waits for none of it: the share link's fragment (link.js) and the
// PNG writer (png.js). So do the touch controls (touch.js, touch.css), once
// the device shows that it has touch, the gamepads (gamepad.js), once the
// browser shows the page a pad, and the embedding (embed.js), in another
// page's frame only; index.html has the browser fetch the touch controls
// and the embedding at once where the first frame needs them (a coarse
// pointer, ?embed). The service
// worker keeps them all for offline visits as it keeps every file of the
// page.
const linkModule = () => import('./link.js');
const pngModule = () => import('./png.js');
const touchModule = () => Promise.all([import('./touch.js'), stylesheet('touch.css')]).then(([module]) => module);
const padModules = () => Promise.all([import('./gamepad.js'), import('./repeat.js')]);
const embedModule = () => import('./embed.js');

// Resolves once the style sheet `href` applies (index.html may have had it
// fetched already).
function stylesheet(href) {
  return new Promise((resolve, reject) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = href;
    link.onload = resolve;
    link.onerror = () => reject(new Error(`${href} could not be loaded`));
    document.head.append(link);
  });
}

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
const shareButton = document.getElementById('share');
const gifButton = document.getElementById('save-gif');
const openButton = document.getElementById('open');
const sessionButton = document.getElementById('save-session');
const restartButton = document.getElementById('restart');
const menuToggle = document.getElementById('menu-toggle');
const actions = document.getElementById('actions');
const pose = document.getElementById('pose');
const spoken = document.getElementById('spoken');
const help = document.getElementById('help');
const screenContext = screen.getContext('2d');
const pictureContext = picture.getContext('2d');
// The page scaled up by a whole factor, nearest neighbour: the middle step.
const upscaled = document.createElement('canvas');
const upscaledContext = upscaled.getContext('2d');

// The run of the program on view; "Open session" and a link start another
// in its place.
let program = null;
// The page on view and its palette, kept for "Save picture".
const shownIndices = new Uint8Array(width * height);
const shownPalette = new Uint32Array(16);

// Typed keys go to the run on view, while it runs; a key typed takes the
// page's last notice away.
function push(entries) {
  if (!program || program.ended) return;
  program.push(entries);
  if (notice) say(lastCaption);
}

// Inside another page (embed.js): what the embedding chose (start() reads
// it), and its host. The visitor's keys, taps and gamepads go to the program
// only once the visitor has clicked or tapped the frame, and never where the
// session only plays.
const embedded = new URLSearchParams(location.search).has('embed');
let embedding = null;
// Whether the visitor only watches: an embedding's session that only plays.
const readOnly = () => embedding !== null && !embedding.thenKeyboard;
let host = null;
let engaged = !embedded;

function visitorMayType() {
  return engaged && (embedding === null || embedding.thenKeyboard);
}

// The touch controls, once touch.js is there: until then what the page
// tells them is kept and handed over as they come. They come at once where
// the pointer is coarse (a phone, a tablet), else at the first touch, or
// when the pointer becomes coarse.
class LaterControls {
  #controls = null;
  #loading = null;
  #chosen = null;
  #ended = false;
  #off = false;

  // Starts watching for touch; what the embedding asked (turnOff) is known
  // by then. Resolves once the controls are there where they are at once.
  watch() {
    if (this.#off) return Promise.resolve();
    const coarse = matchMedia('(pointer: coarse)');
    const onTouch = (event) => {
      if (event.pointerType === 'touch') this.#load(true);
    };
    addEventListener('pointerdown', onTouch, true);
    coarse.addEventListener('change', () => {
      if (coarse.matches) this.#load(false);
    });
    return coarse.matches ? this.#load(false) : Promise.resolve();
  }

  #load(touchSeen) {
    this.#loading ??= touchModule().then(({ TouchControls }) => {
      const controls = new TouchControls((codes) => {
        if (visitorMayType()) push(codes);
      }, { touchSeen });
      if (this.#ended) controls.end();
      if (this.#chosen !== null) controls.choose(this.#chosen);
      this.#controls = controls;
    }, (error) => {
      // The next touch tries again.
      this.#loading = null;
      failedAction('The touch controls')(error);
    });
    return this.#loading;
  }

  choose(code) {
    this.#chosen = code;
    this.#controls?.choose(code);
  }

  stepAside() {
    this.#controls?.stepAside();
  }

  letGo() {
    this.#controls?.letGo();
  }

  end() {
    this.#ended = true;
    this.#controls?.end();
  }

  begin() {
    this.#ended = false;
    this.#controls?.begin();
  }

  turnOff() {
    this.#off = true;
    this.#controls?.turnOff();
  }
}

const controls = new LaterControls();

// #message holds the program's words, or for a while a notice of the page's
// own (what a button did), which stays until the next key typed; the
// program's words that came meanwhile show then.
let lastCaption = '';
let notice = false;

function say(...parts) {
  notice = false;
  message.replaceChildren(...parts);
  message.scrollTop = 0;
  fitMessage();
}

// The line keeps two lines' height; words that need more scroll within it,
// and it then takes the focus, so that the keyboard can scroll it too.
function fitMessage() {
  if (message.scrollHeight > message.clientHeight) {
    message.tabIndex = 0;
  } else {
    message.removeAttribute('tabindex');
  }
}

// A notice is said to a screen reader too; the program's words are not,
// which the picture's own announcements follow.
function tell(...parts) {
  say(...parts);
  notice = true;
  announcer.event(message.textContent);
}

const announcer = new Announcer((text) => { spoken.textContent = text; });

function stop(text) {
  controls.end();
  say(text);
  announcer.event(text);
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
  // Before the program's first page there is nothing to show.
  if (picture.width === 0 || picture.height === 0 || screen.dataset.frames === undefined) return;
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
  // Whole device pixels within the stage, never half a pixel past it.
  const frame = fourByThree(Math.floor(box.width * ratio), Math.floor(box.height * ratio));
  if (picture.width !== frame.w || picture.height !== frame.h) {
    picture.width = frame.w;
    picture.height = frame.h;
  }
  picture.style.width = `${frame.w / ratio}px`;
  picture.style.height = `${frame.h / ratio}px`;
  drawPicture();
  fitMessage();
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

// --- The program's side (EM_JS in canvas.cpp, through program.js) --------
//
// Each is called with the run it comes from: a run that another has
// replaced is ending, and nothing of it is shown.

// `frame` counts as the native frame log does; 0 for the pages of start-up
// that are no frame (the blank screen, the background colour).
function show(run, rgba, indices, palette, frame) {
  if (run !== program) return;
  screenContext.putImageData(new ImageData(rgba, width, height), 0, 0);
  shownIndices.set(indices);
  shownPalette.set(palette);
  if (frame > 0) {
    screen.dataset.frames = String(frame);
    host?.tell({ armsim: 'frame', frame });
  }
  queuePicture();
}

function caption(run, text) {
  if (run !== program) return;
  lastCaption = text;
  if (!notice) say(text);
}

// The key whose choice is in force: the digit of the joint selected.
function chosenKey(run, code) {
  if (run === program) controls.choose(code);
}

// What the picture shows, one fact a line: its text alternative, and what
// the live region says when it changes.
function describe(run, text) {
  if (run !== program) return;
  const lines = text.split('\n');
  pose.textContent = lines.join(' · ');
  announcer.facts(lines);
}

// The notice of a session being played, while it plays; null once it has
// played or the keys took it away.
let playing = null;

function played(run) {
  run.played = true;
  if (run === program) host?.tell({ armsim: 'played' });
  if (run !== program || playing === null) return;
  const { source } = playing;
  playing = null;
  if (notice) tell(`${capitalised(source)} has played; the keys are yours.`);
}

function ended(run) {
  if (run !== program) return;
  letGo();
  controls.end();
  pads?.stop();
  pads = null;
  padsWanted = false;
  playing = null;
  screen.dataset.ended = 'true';
  document.body.classList.add('ended');
  restartButton.hidden = false;
  say('armsim has ended: ', restartButton.textContent, readOnly() ? ' plays the session again, ' : ' starts it afresh, ', openButton.textContent, ' plays a session file.');
  announcer.event(message.textContent);
  host?.tell({ armsim: 'ended' });
  // The embedding's loop: the session again, after a while on its last frame.
  if (embedding?.loop) setTimeout(() => { if (program === run) playLink(location.hash, false).catch(failed); }, loopPauseMs);
}

// A run that fails to load is the caller's to tell of; one on view that
// fails stops the page.
const onPage = { show, caption, chosenKey, describe, played, ended, failed: (run, error) => { if (run === program) failed(error); } };

// --- Keys, gamepads, the buttons -------------------------------------------

// The keys are the program's while the picture has the focus, or nothing
// does; a control with the focus (a button, the link's field) has them, and
// Tab moves the focus as anywhere else, so a screen reader's keys and the
// buttons work.
function keysForTheProgram() {
  const focused = document.activeElement;
  // A control that is no longer shown (in the help just closed, under the
  // menu just folded) has the focus only until the browser notices.
  return focused === null || focused === document.body || focused === picture || !focused.checkVisibility();
}

function onKeyDown(event) {
  // The help has the keys while it is open: Escape closes it. Once the
  // program has ended, the keys are the browser's again.
  if (help.open || !program || program.ended || !keysForTheProgram() || !visitorMayType()) return;
  if (event.key === 'Tab') return;
  // Escape folds the menu first, as it closes the help.
  if (event.key === 'Escape' && actions.classList.contains('open')) {
    event.preventDefault();
    foldActions();
    return;
  }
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

// The gamepads: gamepad.js and repeat.js once a pad is shown; the watch of
// the pads while a run is on view.
let gamepad = null;
let padHolds = null;
let pads = null;
let padsWanted = false;
let padsLoading = null;

function watchPadsNow(first = null) {
  if (padsWanted && gamepad && !pads) pads = gamepad.watchPads(onPad, first);
}

// What the pads hold now, copied: a browser may update its Gamepad objects
// in place.
function padsNow() {
  try {
    return Array.from(navigator.getGamepads?.() ?? [], (pad) => pad && {
      index: pad.index, connected: pad.connected, mapping: pad.mapping,
      buttons: Array.from(pad.buttons, ({ pressed }) => ({ pressed })), axes: Array.from(pad.axes),
    });
  } catch {
    return [];
  }
}

// A pad shown before gamepad.js is there: its first reading is taken at
// once, so that the press that showed it counts.
function padShown() {
  const first = padsNow();
  padsLoading ??= padModules().then(([module, { Holds }]) => {
    gamepad = module;
    padHolds = new Holds();
    watchPadsNow(first);
  }, (error) => {
    padsLoading = null;
    failedAction('The gamepads')(error);
  });
}

function watchForPads() {
  addEventListener('gamepadconnected', padShown);
  // A pad that the browser showed the page before it was loaded.
  if (padsNow().some((pad) => pad?.connected)) padShown();
}

// A press goes to the program at once; a held turn repeats. The page takes
// no pad while it has not the focus, as it takes no key then.
function onPad({ pad, button, down }) {
  const id = `${pad} ${button}`;
  if (!down) {
    padHolds.release(id);
    return;
  }
  if (!document.hasFocus() || help.open || !visitorMayType()) return;
  controls.stepAside();
  padHolds.press(id, () => push([padEntry + button]), gamepad.repeats(button));
}

// Nothing held goes on repeating once the page has lost the focus or is
// hidden: the finger or button is let go of as far as the program knows.
function letGo() {
  controls.letGo();
  padHolds?.releaseAll();
}

function stamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
}

function download(bytes, type, extension) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = `armsim-${stamp(new Date())}.${extension}`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
  return link.download;
}

async function savePicture() {
  const { encodePng } = await pngModule();
  const name = download(await encodePng(shownIndices, width, height, shownPalette), 'image/png', 'png');
  tell(`The picture on view is saved as ${name}.`);
}

// --- Sessions: a link, a GIF, a file --------------------------------------

// Where the clipboard is refused, the link is shown to be copied by hand.
const linkField = document.getElementById('link');
const fileInput = document.getElementById('open-file');

// Starts `run` with `settings` (Program.run) in place of the run on view,
// which is ended first, as Escape ends it.
async function begin(run, settings = {}) {
  const before = program;
  // What the run before shows while it ends goes nowhere.
  program = null;
  await before?.end();
  program = run;
  running = true;
  playing = null;
  delete screen.dataset.ended;
  document.body.classList.remove('ended');
  restartButton.hidden = true;
  controls.begin();
  padsWanted = true;
  watchPadsNow();
  run.run(settings);
}

// The session so far as a link, copied.
async function share() {
  const run = program;
  if (!run) return;
  // A visitor of the link goes on from where it ends: not from the Escape
  // that ended the session.
  const { fragmentOf } = await linkModule();
  const url = location.href.replace(/#.*$/, '') + await fragmentOf(run.sessionForLink());
  try {
    await navigator.clipboard.writeText(url);
    linkField.hidden = true;
    tell('The link to the session so far is copied: whoever opens it sees the session played, then has the keys.');
  } catch {
    linkField.value = url;
    linkField.hidden = false;
    linkField.focus({ preventScroll: true });
    linkField.select();
    tell('The clipboard is not to be had here: the link to the session so far is selected in the field, to copy.');
  }
}

// The session so far as the GIF that the native build makes of its session
// file. A session that goes on ends there with an Escape at the time now, so
// that the last frame has its time on screen.
async function saveGif() {
  const run = program;
  if (!run) return;
  gifButton.disabled = true;
  tell('Making the GIF of the session so far.');
  // The notice shows before the page is busy making it.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
  try {
    const gif = await recordGif(run.sessionEndedNow());
    const name = download(gif, 'image/gif', 'gif');
    tell(`The session so far is saved as ${name} (${Math.ceil(gif.length / 1024)} KB).`);
  } catch (error) {
    console.error(error);
    tell(`The GIF could not be made (${error.message}).`);
  } finally {
    gifButton.disabled = false;
  }
}

// The session so far, as the file that the native build's
// ARMSIM_RECORD_KEYS writes of the same keys at the same times: the
// program's own recorder wrote it.
async function saveSession() {
  const run = program;
  if (!run) return;
  const name = download(run.session(), 'text/plain', 'keys');
  tell(`The session so far is saved as ${name}: Open session plays it, and so does armsim with ARMSIM_PLAY.`);
}

// A fresh run, once the program has ended. Where the visitor only watches,
// a fresh run would wait for keys that never come: the session plays again.
async function restart() {
  if (readOnly()) {
    await playLink(location.hash, true);
    return;
  }
  await begin(await loadRun());
  tell('armsim has started afresh.');
}

// Plays the session file `bytes` (from `source`, in words: a file's name,
// or "the session of the link") in a fresh run in place of the one on view,
// then hands the keys over. Where the program
// would refuse it, the run on view goes on, and `refused(reason, run)` says
// why, given the fresh run, not started.
async function play(bytes, source, refused) {
  const run = await loadRun();
  const reason = run.check(bytes);
  if (reason !== null) {
    await refused(reason, run);
    return;
  }
  // A link in an embedding plays as the embedding says; else at its pace,
  // then the keys are the visitor's.
  const { speed, thenKeyboard } = embedding ?? { speed: 1, thenKeyboard: true };
  await begin(run, { play: bytes, speed, thenKeyboard });
  const then = thenKeyboard ? '; the keys are yours' : '';
  // A session played at once to its end (read-only) has ended already: the
  // sentence of the end, which says how to go on, stays.
  if (run.ended) return;
  // A session with no time to it may have played before main first waited.
  if (run.played) {
    tell(`${capitalised(source)} has played${then}.`);
  } else {
    tell(`Playing ${source}${speed > 0 ? ' at its pace' : ''}${thenKeyboard ? '; then the keys are yours' : ''}.`);
    playing = { source };
  }
}

// A sentence begins with a capital, but for a file's name.
function capitalised(source) {
  return source.replace(/^the /, 'The ');
}

// What the run on view does while a file or a link is refused.
function goesOn() {
  return program && !program.ended ? 'the session goes on' : `armsim stays ended (${restartButton.textContent} ${readOnly() ? 'plays the session again' : 'starts it afresh'})`;
}

async function openSession() {
  const [file] = fileInput.files;
  fileInput.value = '';
  if (!file) return;
  const refused = (reason) => tell(`${file.name} cannot be played (${reason}), so ${goesOn()}.`);
  // Not even read: the parser would refuse it.
  if (file.size > largestSession) {
    refused(`larger than ${largestSession / 2 ** 20} MiB`);
    return;
  }
  await play(new Uint8Array(await file.arrayBuffer()), file.name, refused);
}

// The session of a link, read from the fragment `hash`; `starting`: no run
// is on view yet, and one starts as usual where the link cannot be played.
async function playLink(hash, starting) {
  // No fragment, no link to read: the page starts without link.js.
  const link = hash === '' || hash === '#' ? null : await (await linkModule()).readFragment(hash);
  const refused = async (reason, run) => {
    if (starting) await begin(run ?? await loadRun());
    tell(`The link holds no session that armsim can play (${reason}), so ${starting ? 'armsim starts as usual' : goesOn()}.`);
  };
  if (link === null) {
    if (starting) await begin(await loadRun());
  } else if (link.problem) {
    await refused(link.problem);
  } else {
    await play(link.session, 'the session of the link', refused);
  }
}

// A button clicked or tapped keeps no focus: the keys go back to the
// program. One pressed from the keyboard (a click with no pointer, detail 0)
// keeps it, and Tab goes on from there.
function giveBackTheKeys(event) {
  if (event.detail > 0) event.currentTarget.blur();
}

function watchButtons() {
  const buttons = [
    [saveButton, savePicture], [shareButton, share], [gifButton, saveGif], [sessionButton, saveSession],
    [openButton, async () => fileInput.click()], [restartButton, restart],
  ];
  for (const [button, action] of buttons) {
    button.disabled = false;
    button.addEventListener('click', (event) => {
      giveBackTheKeys(event);
      action().catch(failedAction(button.textContent));
    });
  }
  fileInput.addEventListener('change', () => {
    fileInput.blur();
    openSession().catch(failedAction(openButton.textContent));
  });
  linkField.addEventListener('blur', () => { linkField.hidden = true; });
  // A link opened in this tab while the page is open: only its fragment
  // changed.
  addEventListener('hashchange', () => playLink(location.hash, false).catch(failedAction('The link')));
}

// What a failure of `what` (a button's label) says.
function failedAction(what) {
  return (error) => {
    console.error(error);
    tell(`${what} did not work (${error.message}).`);
  };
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

// Where the bar is folded (a narrow or short window), the buttons are under
// Menu: open, they lie over the top of the picture until one is chosen, the
// menu is pressed again, or Escape.
function foldActions() {
  actions.classList.remove('open');
  menuToggle.setAttribute('aria-expanded', 'false');
}

// The page never scrolls (it has no room to), and in another page's frame
// it must not scroll that page either: focus moves with preventScroll.
function watchMenu() {
  menuToggle.addEventListener('click', (event) => {
    const open = !actions.classList.contains('open');
    actions.classList.toggle('open', open);
    menuToggle.setAttribute('aria-expanded', String(open));
    if (open && event.detail === 0) actions.querySelector('button:not([hidden])')?.focus({ preventScroll: true });
    if (!open) giveBackTheKeys(event);
  });
  // A button chosen folds the menu.
  actions.addEventListener('click', (event) => {
    if (event.target.closest('button')) foldActions();
  });
  actions.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !actions.classList.contains('open')) return;
    foldActions();
    menuToggle.focus({ preventScroll: true });
  });
}

// Opened by a click or a tap, the help gives the keys back to the program
// when it closes; opened from the keyboard, the focus goes back to Help.
function watchHelp() {
  const opener = document.getElementById('help-open');
  const title = document.getElementById('help-title');
  let byPointer = false;
  opener.addEventListener('click', (event) => {
    byPointer = event.detail > 0;
    giveBackTheKeys(event);
    help.showModal();
    // At its title, not at its first link near the end: where the help is
    // taller than the window, that would open it scrolled to its end.
    title.focus();
  });
  help.addEventListener('close', () => {
    if (byPointer) document.activeElement?.blur();
  });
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

// How long a looped session's last frame stays before it plays again.
const loopPauseMs = 2000;

// The page inside another: the bar and the controls as the embedding chose,
// the visitor's input taken from the first click or tap on, and the
// messages of the hosts it names.
function embed(Host) {
  document.body.classList.add('embedded');
  if (!embedding.bar) document.body.classList.add('no-bar');
  // Where the session only plays, the controls would send keys that go
  // nowhere, and take the picture's room in the frame.
  if (!embedding.controls || readOnly()) controls.turnOff();
  for (const problem of embedding.problems) console.warn(`armsim's embedding: ${problem}; the default is taken`);
  addEventListener('pointerdown', () => { engaged = true; }, true);
  host = new Host(embedding.hosts, (message) => {
    if (message.keys) push(message.keys);
    if (message.pose && program) host.tell({ armsim: 'pose', pose: program.pose() });
  });
}

// A run of the program, loaded: the one that start() began loading first
// thing, or a fresh one.
let firstRun = null;

function loadRun() {
  const run = firstRun ?? Program.load(onPage);
  firstRun = null;
  return run;
}

async function start() {
  const bench = new URLSearchParams(location.search).has('bench');
  if (bench) {
    program = await Program.load(onPage);
    running = true;
    watchSize();
    say('Measuring the cost of a frame.');
    // Lets the message show before the page is busy for a second.
    await new Promise((resolve) => setTimeout(resolve, 50));
    const output = document.getElementById('bench');
    output.value = `frame_ns=${Math.round(program.frameBench())}`;
    output.hidden = false;
    say('The frame benchmark has run.');
    return;
  }
  // The program compiles and starts while the page sets up around it.
  firstRun = Program.load(onPage);
  watchSize();
  addEventListener('keydown', onKeyDown, true);
  addEventListener('blur', letGo);
  addEventListener('pagehide', letGo);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') letGo();
  });
  watchHelp();
  watchMenu();
  if (embedded) {
    const { embeddingOf, Host } = await embedModule();
    embedding = embeddingOf(location.search);
    embed(Host);
  }
  await controls.watch();
  watchForPads();
  await playLink(location.hash, true);
  watchButtons();
  keepForOffline();
}

start().catch(failed);
