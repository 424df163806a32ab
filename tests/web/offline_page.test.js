// The installable page in Debian's Chromium: its manifest meets Chromium's
// installability criteria; after a first visit the service worker has its
// files, and with the server gone and the browser offline a reload reaches
// the first frame and plays; a new build is taken on the next visit; and
// where the worker cannot keep the files (storage full, a file that is not
// the build's, a cache cleared) the page goes on from the network.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { launch, launchWithProfile } from './support/browser.js';
import { projectDir, webDir } from './support/builds.js';
import { nativeFrames } from './support/native.js';
import { digestsOf, screenState, waitForFirstFrame, watch } from './support/page.js';
import { serve } from './support/server.js';

let browser;
// The second frame, as the native armsim draws it after a Right arrow.
let afterRight;

before(async () => {
  browser = await launch();
  afterRight = digestsOf(await nativeFrames([0, 77]))[1];
});

after(async () => {
  await browser?.close();
});

// A copy of build-web/ on a server of its own, to change or take away;
// gone when the test `t` ends.
async function site(t) {
  const folder = await mkdtemp(join(tmpdir(), 'armsim-site-'));
  await cp(webDir, folder, { recursive: true });
  const server = await serve(folder);
  let open = true;
  const close = async () => {
    if (open) await server.close();
    open = false;
  };
  t.after(async () => {
    await close();
    await rm(folder, { recursive: true, force: true });
  });
  return { folder, url: server.url, close };
}

// Watches, without changing it, what becomes of the worker that the page
// registers: its states in window.workerStates ('installing', then
// 'installed' and 'activated', or 'redundant' where the install failed).
function watchWorker() {
  window.workerStates = [];
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function registerAndWatch(...args) {
    const registered = register.apply(this, args);
    registered.then((registration) => {
      const worker = registration.installing ?? registration.waiting ?? registration.active;
      const note = () => window.workerStates.push(worker.state);
      note();
      worker.addEventListener('statechange', note);
    }, () => window.workerStates.push('not registered'));
    return registered;
  };
}

async function newVisitor(t) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  t.after(() => context.close());
  await watch(context);
  await context.addInitScript(watchWorker);
  return context;
}

// Loads the page in `page` and waits for its first frame; with `worker`,
// also until the service worker has the files and controls the page.
async function visit(page, url, { worker = false } = {}) {
  await page.goto(url);
  await waitForFirstFrame(page);
  if (worker) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.evaluate(() => navigator.serviceWorker.ready);
  }
}

// It plays: a Right arrow draws the frame that the native armsim draws.
async function plays(page) {
  const before = (await screenState(page)).frames;
  assert.equal(before, 1, 'at the first frame');
  await page.keyboard.press('ArrowRight');
  const state = await screenState(page);
  assert.equal(state.frames, 2);
  assert.equal(state.digest, afterRight, 'the native armsim\'s frame');
}

// Polls `check` in the page (which may return a promise) until it holds.
async function until(page, check, arg) {
  const deadline = Date.now() + 20_000;
  while (!(await page.evaluate(check, arg))) {
    if (Date.now() > deadline) throw new Error(`never came: ${check}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The worker's install has failed, and none is left.
const installFailed = () => window.workerStates.includes('redundant') &&
  navigator.serviceWorker.getRegistration().then((r) => !r || (!r.installing && !r.waiting && !r.active));

const cacheNames = (page) => page.evaluate(() => caches.keys());
const workerState = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return { controlled: navigator.serviceWorker.controller !== null, active: Boolean(registration?.active) };
});

describe('the manifest', () => {
  test('meets Chromium\'s installability criteria: name, icons of 192 and 512, standalone, landscape', async (t) => {
    const served = await site(t);
    const profile = await mkdtemp(join(tmpdir(), 'armsim-profile-'));
    const context = await launchWithProfile(profile);
    t.after(async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    });
    await watch(context);
    const page = await context.newPage();
    await visit(page, served.url, { worker: true });
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { errors, url } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    assert.equal(url, `${served.url}manifest.webmanifest`);
    const manifest = JSON.parse(await readFile(join(webDir, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'landscape');
    // Each icon is a PNG of the size it claims.
    for (const icon of manifest.icons) {
      const bytes = await readFile(join(webDir, icon.src));
      const [width, height] = [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
      assert.equal(`${width}x${height}`, icon.sizes, icon.src);
    }
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
  });
});

describe('offline', () => {
  test('after a first visit, with the server gone and the browser offline, a reload reaches the first frame and plays', async (t) => {
    const served = await site(t);
    const context = await newVisitor(t);
    const page = await context.newPage();
    await visit(page, served.url, { worker: true });
    await served.close();
    await context.setOffline(true);
    await page.reload();
    await waitForFirstFrame(page);
    await plays(page);
    // Opened anew, ?bench and all: the same page from the cache.
    const other = await context.newPage();
    await other.goto(`${served.url}?bench`);
    await other.waitForFunction(() => document.getElementById('bench').value !== '', null, { timeout: 60_000 });
  });

  test('a new build is taken on the next visit: installed beside the page running, shown from the visit after', async (t) => {
    const served = await site(t);
    const context = await newVisitor(t);
    const page = await context.newPage();
    await visit(page, served.url, { worker: true });
    const [first] = await cacheNames(page);
    // A new build on the server: another index.html, and its worker.
    const index = join(served.folder, 'index.html');
    await writeFile(index, (await readFile(index, 'utf8')).replace('<title>armsim</title>', '<title>armsim, the new build</title>'));
    const listed = /const files = (\{[^}]*\});/.exec(await readFile(join(served.folder, 'sw.js'), 'utf8'))[1];
    await promisify(execFile)('cmake', [
      `-DFOLDER=${served.folder}`, `-DFILES=${Object.keys(JSON.parse(listed.replace(/,\s*}$/, '}'))).join(',')}`,
      `-DTEMPLATE=${join(projectDir, 'web', 'sw.js')}`, '-P', join(projectDir, 'web', 'worker.cmake'),
    ]);
    // The next visit: the build it started with, the new one installed.
    await visit(page, served.url);
    assert.equal(await page.title(), 'armsim');
    await plays(page);
    await until(page, (old) => caches.keys().then((names) => names.length === 1 && names[0] !== old), first);
    // The visit after: the new build, offline too.
    await served.close();
    await context.setOffline(true);
    await visit(page, served.url);
    assert.equal(await page.title(), 'armsim, the new build');
    await plays(page);
  });
});

describe('where the files cannot be kept', () => {
  test('storage full: the worker is not installed and the page plays from the network', async (t) => {
    const served = await site(t);
    const context = await newVisitor(t);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: served.url.replace(/\/$/, ''), quotaSize: 10_000 });
    const failures = [];
    page.on('console', (message) => { if (message.type() === 'warning') failures.push(message.text()); });
    await visit(page, served.url);
    await until(page, installFailed);
    assert.deepEqual(await workerState(page), { controlled: false, active: false });
    await plays(page);
    await page.reload();
    await waitForFirstFrame(page);
    await plays(page);
  });

  test('a file that is not the build\'s fails the install; the page plays from the network', async (t) => {
    const served = await site(t);
    const css = join(served.folder, 'touch.css');
    await writeFile(css, `${await readFile(css, 'utf8')}\n/* changed after the build */\n`);
    const context = await newVisitor(t);
    const page = await context.newPage();
    await visit(page, served.url);
    await until(page, installFailed);
    assert.deepEqual(await workerState(page), { controlled: false, active: false });
    assert.deepEqual(await cacheNames(page), [], 'no cache left behind');
    await plays(page);
  });

  test('a cache cleared is fetched again on the next online visit, and offline works again', async (t) => {
    const served = await site(t);
    const context = await newVisitor(t);
    const page = await context.newPage();
    await visit(page, served.url, { worker: true });
    await page.evaluate(async () => Promise.all((await caches.keys()).map((name) => caches.delete(name))));
    await visit(page, served.url);
    await plays(page);
    // Every file the page loaded is kept again (touch.css and the touch
    // controls only come on a touch screen).
    await until(page, async () => {
      const names = await caches.keys();
      if (names.length !== 1) return false;
      const kept = (await (await caches.open(names[0])).keys()).map((request) => new URL(request.url).pathname);
      return ['/index.html', '/page.js', '/armsim.js', '/armsim.wasm', '/style.css', '/tables.js'].every((file) => kept.includes(file));
    });
    await served.close();
    await context.setOffline(true);
    await visit(page, served.url);
    await plays(page);
  });
});
