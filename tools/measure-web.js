// Prints the browser version's figures, all measured in one run:
//   - the size of build-web/, in bytes and gzip -9 (as a server sends it
//     compressed), file by file;
//   - the time from navigation to the first frame in headless Chromium from
//     a local server, each visit in a fresh profile (nothing cached): the
//     frame on #screen, and the 4:3 picture drawn;
//   - the cost of a frame in the page (index.html?bench) beside the native
//     BM_Frame (build/armsim_bench), over the same sweep of poses.
//
//   node tools/measure-web.js        (after ./build.sh web and ./build.sh bench)
//
// Uses the test suite's server and browser (tests/web/support/).

import { execFile } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { gzipSync } from 'node:zlib';

import { launch } from '../tests/web/support/browser.js';
import { nativeBuild, webDir } from '../tests/web/support/builds.js';
import { serve } from '../tests/web/support/server.js';

const visits = 11;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function sizes() {
  const rows = [];
  for (const name of (await readdir(webDir)).sort()) {
    const bytes = await readFile(join(webDir, name));
    rows.push({ name, bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  for (const row of rows) console.log(`  ${row.name.padEnd(14)} ${String(row.bytes).padStart(8)} B  ${String(row.gzip).padStart(7)} B gzip`);
  const total = (key) => rows.reduce((sum, row) => sum + row[key], 0);
  console.log(`  ${'in all'.padEnd(14)} ${String(total('bytes')).padStart(8)} B  ${String(total('gzip')).padStart(7)} B gzip`);
}

// Milliseconds from navigation: the first page on #screen, and the rAF in
// which the picture was drawn (the paint follows it).
async function firstFrame(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
  await context.addInitScript(() => {
    new MutationObserver((records, observer) => {
      if (!records.some((record) => record.target.id === 'screen')) return;
      observer.disconnect();
      window.firstFrame = { shown: performance.now() };
      requestAnimationFrame(() => { window.firstFrame.drawn = performance.now(); });
    }).observe(document, { subtree: true, attributeFilter: ['data-frames'] });
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.firstFrame && window.firstFrame.drawn);
  const times = await page.evaluate(() => window.firstFrame);
  await context.close();
  return times;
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
await sizes();

const server = await serve(webDir);
const browser = await launch();
try {
  const times = [];
  for (let i = 0; i < visits; i++) times.push(await firstFrame(browser, server.url));
  const shown = times.map((t) => t.shown);
  const drawn = times.map((t) => t.drawn);
  console.log(`navigation to the first frame, median of ${visits} visits: on #screen ${median(shown).toFixed(0)} ms ` +
    `(${Math.min(...shown).toFixed(0)}-${Math.max(...shown).toFixed(0)}), ` +
    `picture drawn ${median(drawn).toFixed(0)} ms (${Math.min(...drawn).toFixed(0)}-${Math.max(...drawn).toFixed(0)})`);

  const inBrowser = await browserFrame(browser, server.url);
  const native = await nativeFrame();
  console.log(`a frame: ${(inBrowser / 1000).toFixed(1)} us in the page (frame_ns=${inBrowser}), ` +
    `${(native / 1000).toFixed(1)} us native (BM_Frame median of 10): ${(inBrowser / native).toFixed(2)} x`);
} finally {
  await browser.close();
  await server.close();
}
