// Prints the browser version's figures, all measured in one run, each beside
// the build before (BEFORE) where one is named:
//   - the size of build-web/, in bytes and gzip -9 (as a server sends it
//     compressed), file by file, and what the touch controls, the gamepads
//     and the offline page take of it; the folder without its icons;
//   - what the page fetches before its first frame (the files whose
//     response ended before it, in gzip -9 bytes);
//   - the time from navigation to the first frame in headless Chromium from
//     a local server, each visit in a fresh profile (nothing cached): the
//     frame on #screen, and the 4:3 picture drawn; the builds' visits
//     interleaved;
//   - the same after a first visit, from the service worker's cache: online,
//     and offline with the server gone;
//   - the time from a tap on a touch control (the pointerdown) to the
//     picture drawn with its frame, over 100 taps on a phone's screen
//     (390 x 844, touch emulation), and how many were drawn in the first
//     animation frame after the tap;
//   - the cost of a frame in the page (index.html?bench) beside the native
//     BM_Frame (build/armsim_bench), over the same sweep of poses: the
//     fastest of five visits to each build, interleaved, against the median
//     of ten native runs;
//   - the time that Save GIF takes to make the GIF of the README's session
//     (docs/session.keys) in the page, beside the native armsim making it
//     headless, and whether the bytes are docs/session.gif's.
//
//   node tools/measure-web.js [BEFORE]   (after ./build.sh web and ./build.sh bench)
//
// BEFORE names the folder of another build of the page (a copy of
// build-web/ made before a change, or another tree's build-web/): it is
// served and measured beside this one.
//
// Uses the test suite's server, browser and fingers (tests/web/support/).

import { execFile } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { gzipSync } from 'node:zlib';

import { launch } from '../tests/web/support/browser.js';
import { nativeBuild, projectDir, webDir } from '../tests/web/support/builds.js';
import { Fingers, middleOf } from '../tests/web/support/page.js';
import { serve } from '../tests/web/support/server.js';

const visits = 11;
const taps = 100;
// The files of each part of the page.
const parts = {
  'the touch controls': ['touch.js', 'repeat.js', 'key_names.js', 'touch.css'],
  'a phone\'s layout': ['phone.css'],
  'the embedding': ['embed.js'],
  'the gamepads': ['gamepad.js'],
  'offline and installable': ['sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'],
  'the sessions\' runs and link': ['program.js', 'link.js'],
};
const gifRuns = 11;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Prints the size of each file of `folder` and of them all; returns the
// totals.
async function sizes(folder) {
  const rows = [];
  for (const name of (await readdir(folder)).sort()) {
    const bytes = await readFile(join(folder, name));
    rows.push({ name, bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  for (const row of rows) console.log(`  ${row.name.padEnd(14)} ${String(row.bytes).padStart(8)} B  ${String(row.gzip).padStart(7)} B gzip`);
  const total = (key, chosen = rows) => chosen.reduce((sum, row) => sum + row[key], 0);
  console.log(`  ${'in all'.padEnd(14)} ${String(total('bytes')).padStart(8)} B  ${String(total('gzip')).padStart(7)} B gzip`);
  for (const [part, names] of Object.entries(parts)) {
    const chosen = rows.filter((row) => names.includes(row.name));
    if (chosen.length > 0) console.log(`  ${part} (${names.join(', ')}): ${total('bytes', chosen)} B, ${total('gzip', chosen)} B gzip`);
  }
  const withoutIcons = rows.filter((row) => !/^icon-.*\.png$/.test(row.name));
  console.log(`  without the icons: ${total('bytes', withoutIcons)} B, ${total('gzip', withoutIcons)} B gzip`);
  return { bytes: total('bytes'), gzip: total('gzip'), gzipWithoutIcons: total('gzip', withoutIcons), rows };
}

// The GIF of the README's session, made as Save GIF makes it, `gifRuns`
// times in one page: the times, and whether the bytes are docs/session.gif's.
async function pageGif(browser, url) {
  const [keys, gif] = await Promise.all([
    readFile(join(projectDir, 'docs', 'session.keys'), 'latin1'),
    readFile(join(projectDir, 'docs', 'session.gif')),
  ]);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('screen').dataset.frames !== undefined);
  const made = await page.evaluate(async ({ text, runs }) => {
    const { recordGif } = await import('./program.js');
    const times = [];
    let bytes = null;
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      bytes = await recordGif(new TextEncoder().encode(text));
      times.push(performance.now() - start);
    }
    return { times, bytes: Array.from(bytes) };
  }, { text: keys, runs: gifRuns });
  await context.close();
  return { times: made.times, same: Buffer.from(made.bytes).equals(gif), size: made.bytes.length };
}

// The native armsim making the same GIF headless, `gifRuns` times.
async function nativeGif() {
  const folder = await mkdtemp(join(tmpdir(), 'armsim-gif-'));
  try {
    const times = [];
    for (let i = 0; i < gifRuns; i++) {
      const start = performance.now();
      await promisify(execFile)(join(nativeBuild, 'armsim'), [], {
        env: { ARMSIM_VIDEO: 'headless', ARMSIM_PLAY: join(projectDir, 'docs', 'session.keys'), ARMSIM_RECORD: join(folder, `${i}.gif`) },
      });
      times.push(performance.now() - start);
    }
    return times;
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

// Each visit's times, from navigation: the first page on #screen, and the
// rAF in which the picture was drawn (the paint follows it).
function watchFirstFrame() {
  new MutationObserver((records, observer) => {
    if (!records.some((record) => record.target.id === 'screen')) return;
    observer.disconnect();
    window.firstFrame = { shown: performance.now() };
    requestAnimationFrame(() => { window.firstFrame.drawn = performance.now(); });
  }).observe(document, { subtree: true, attributeFilter: ['data-frames'] });
}

// The visit's times, and the files whose response had ended when the first
// frame was on #screen (the page itself among them).
async function timeVisit(page, go) {
  await go();
  await page.waitForFunction(() => window.firstFrame && window.firstFrame.drawn);
  return page.evaluate(() => {
    const before = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
      .filter((entry) => entry.responseEnd > 0 && entry.responseEnd <= window.firstFrame.shown)
      .map((entry) => new URL(entry.name).pathname.split('/').pop() || 'index.html');
    return { ...window.firstFrame, before };
  });
}

// The gzip bytes of the files `names` of a folder's `rows` (sizes()).
function gzipOf(rows, names) {
  return [...new Set(names)].reduce((sum, name) => sum + (rows.find((row) => row.name === name)?.gzip ?? 0), 0);
}

function summary(times) {
  const shown = times.map((t) => t.shown);
  const drawn = times.map((t) => t.drawn);
  return {
    shown: median(shown),
    text: `on #screen ${median(shown).toFixed(0)} ms (${Math.min(...shown).toFixed(0)}-${Math.max(...shown).toFixed(0)}), ` +
      `picture drawn ${median(drawn).toFixed(0)} ms (${Math.min(...drawn).toFixed(0)}-${Math.max(...drawn).toFixed(0)})`,
  };
}

// A visit in a fresh profile: nothing cached.
async function firstFrame(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
  await context.addInitScript(watchFirstFrame);
  const page = await context.newPage();
  const times = await timeVisit(page, () => page.goto(url));
  await context.close();
  return times;
}

// After a first visit, reloads from the service worker's cache: online,
// then with the server gone and the browser offline.
async function cachedFrames(browser, folder) {
  const server = await serve(folder);
  const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
  await context.addInitScript(watchFirstFrame);
  const page = await context.newPage();
  await timeVisit(page, () => page.goto(server.url));
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const online = [];
  for (let i = 0; i < visits; i++) online.push(await timeVisit(page, () => page.reload()));
  await server.close();
  await context.setOffline(true);
  const offline = [];
  for (let i = 0; i < visits; i++) offline.push(await timeVisit(page, () => page.reload()));
  await context.close();
  return { online, offline };
}

// In the page: for each tap, the pointerdown's time, the time the picture
// was drawn with the frame it brought, and whether that was in the first
// animation frame after the tap (the rAF callbacks of one frame share their
// timestamp).
function watchTaps() {
  window.taps = [];
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    window.frameTime = time;
    callback(time);
  });
  let tap = null;
  addEventListener('pointerdown', (event) => {
    const current = { down: event.timeStamp, handled: performance.now(), firstFrame: null, shown: null, drawn: null };
    tap = current;
    window.taps.push(current);
    raf((time) => { current.firstFrame = time; });
  }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function putAndNote(...args) {
    if (this.canvas.id === 'screen' && tap && tap.shown === null) tap.shown = performance.now();
    return put.apply(this, args);
  };
  const draw = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function drawAndNote(...args) {
    if (this.canvas.id === 'picture' && tap && tap.shown !== null && tap.drawn === null) {
      tap.drawn = performance.now();
      tap.drawnInFirstFrame = window.frameTime === tap.firstFrame;
    }
    return draw.apply(this, args);
  };
}

async function tapTimes(browser, url) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  await context.addInitScript(watchTaps);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('screen').dataset.frames !== undefined);
  const fingers = await Fingers.on(page);
  const controls = [await middleOf(page, '.pad .right'), await middleOf(page, '.pad .left')];
  for (let i = 0; i < taps; i++) {
    await fingers.down(1, controls[Math.floor(i / 10) % 2]);
    await fingers.up(1);
    await page.waitForFunction((n) => window.taps.length === n && window.taps[n - 1].drawn !== null, i + 1);
  }
  const measured = await page.evaluate(() => window.taps);
  await context.close();
  return measured;
}

async function browserFrame(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${url}?bench`);
  await page.waitForFunction(() => document.getElementById('bench').value, null, { timeout: 120_000 });
  const text = await page.evaluate(() => document.getElementById('bench').value);
  await context.close();
  return Number(/^frame_ns=(\d+)$/.exec(text)[1]);
}

async function nativeFrame() {
  const folder = await mkdtemp(join(tmpdir(), 'armsim-bench-'));
  try {
    const out = join(folder, 'bench.json');
    await promisify(execFile)(join(nativeBuild, 'armsim_bench'), [
      '--benchmark_filter=^BM_Frame$', '--benchmark_repetitions=10',
      `--benchmark_out=${out}`, '--benchmark_out_format=json',
    ], { maxBuffer: 16 * 1024 * 1024 });
    const run = JSON.parse(await readFile(out, 'utf8')).benchmarks.find((b) => b.aggregate_name === 'median');
    const unit = { ns: 1, us: 1e3, ms: 1e6 }[run.time_unit];
    return run.real_time * unit;
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

console.log(`build-web/ (${webDir}):`);
const now = await sizes(webDir);
const builds = [{ name: 'this build', folder: webDir, size: now }];
if (process.argv[2]) {
  const beforeDir = resolve(process.argv[2]);
  console.log(`the build before (${beforeDir}):`);
  const then = await sizes(beforeDir);
  console.log(`  this build minus the one before: ${now.bytes - then.bytes} B, ${now.gzip - then.gzip} B gzip`);
  builds.push({ name: 'the build before', folder: beforeDir, size: then });
}

const browser = await launch();
for (const build of builds) build.server = await serve(build.folder);
const server = builds[0].server;
try {
  // The builds' visits interleaved, so that the machine's load falls on both.
  for (const build of builds) build.visits = [];
  for (let i = 0; i < visits; i++) {
    for (const build of builds) build.visits.push(await firstFrame(browser, build.server.url));
  }
  for (const build of builds) {
    const fresh = summary(build.visits);
    const fetched = build.visits.map((visit) => gzipOf(build.size.rows, visit.before));
    const names = [...new Set(build.visits.flatMap((visit) => visit.before))].sort();
    console.log(`${build.name}: before the first frame, ${median(fetched)} B gzip fetched (median of ${visits} visits; ` +
      `${Math.min(...fetched)}-${Math.max(...fetched)}): ${names.join(', ')}`);
    console.log(`  navigation to the first frame, median of ${visits} visits, nothing cached: ${fresh.text}`);
    const { online, offline } = await cachedFrames(browser, build.folder);
    const cachedOnline = summary(online);
    const cachedOffline = summary(offline);
    console.log(`  reloaded from the worker's cache, online: ${cachedOnline.text}`);
    console.log(`  reloaded from the worker's cache, offline: ${cachedOffline.text}`);
    console.log(`  offline minus online: ${(cachedOffline.shown - fresh.shown).toFixed(0)} ms against the first visit, ` +
      `${(cachedOffline.shown - cachedOnline.shown).toFixed(0)} ms against the online reload`);
  }

  const tapped = await tapTimes(browser, server.url);
  const span = (from, to) => {
    const values = tapped.map((t) => t[to] - t[from]);
    return `median ${median(values).toFixed(1)} ms, worst ${Math.max(...values).toFixed(1)} ms`;
  };
  console.log(`a tap on a touch control, ${tapped.length} taps (from the pointerdown's handler; from its timeStamp, ` +
    `the browser's own time before it reaches the page, ${span('down', 'handled')}):`);
  console.log(`  to #screen ${span('handled', 'shown')}; to the picture drawn ${span('handled', 'drawn')}; ` +
    `drawn in the first animation frame after the tap: ${tapped.filter((t) => t.drawnInFirstFrame).length} of ${tapped.length}`);

  // Each build's fastest of five, interleaved, against the native median.
  const native = await nativeFrame();
  for (const build of builds) build.frames = [];
  for (let i = 0; i < 5; i++) {
    for (const build of builds) build.frames.push(await browserFrame(browser, build.server.url));
  }
  for (const build of builds) {
    const inBrowser = Math.min(...build.frames);
    console.log(`a frame, ${build.name}: ${(inBrowser / 1000).toFixed(2)} us in the page (frame_ns=${inBrowser}, the fastest of 5), ` +
      `${(native / 1000).toFixed(2)} us native (BM_Frame median of 10): ${(inBrowser / native).toFixed(2)} x`);
  }

  const gif = await pageGif(browser, server.url);
  const nativeTimes = await nativeGif();
  console.log(`the GIF of docs/session.keys, median of ${gifRuns}: ${median(gif.times).toFixed(0)} ms in the page ` +
    `(${gif.size} B, ${gif.same ? 'the bytes of' : 'NOT the bytes of'} docs/session.gif), ` +
    `${median(nativeTimes).toFixed(0)} ms for the native armsim headless, from its start to its end: ` +
    `${(median(gif.times) / median(nativeTimes)).toFixed(2)} x`);
} finally {
  await browser.close();
  for (const build of builds) await build.server?.close();
}
