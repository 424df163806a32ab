// A visitor's browser for the page tests: a fresh context on the built page,
// the pages it shows read back, compared with the native armsim's frames,
// and written out where they differ.

import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';

import { launch } from './browser.js';
import { webDir } from './builds.js';
import { rgbaOf, writeRgbPng } from './png.js';
import { serve } from './server.js';

export const width = 640;
export const height = 350;

// FNV-1a over the pixels as 32-bit words; the page runs the same function.
export function digest(rgba) {
  const words = new Uint32Array(rgba.buffer, rgba.byteOffset, rgba.length / 4);
  let hash = 0x811c9dc5;
  for (let i = 0; i < words.length; i++) hash = Math.imul(hash ^ words[i], 0x01000193);
  return hash >>> 0;
}

// Put in the page before its own script, stand-ins that watch it and
// change nothing: every page put on #screen, as a digest, in
// window.pagesPut (the pages of start-up that are no frame among them); and
// every entry of the key queue that the program took from the page (the
// page hands them over as an array into its 16-bit heap), in
// window.entriesTaken: key codes below 256, pad buttons from 256, with the
// time each was taken in window.entryTimes; and each text that the bar's
// line (#message) and the live region (#spoken) came to hold, in
// window.messages and window.announcements.
function recordPages(digestPixels) {
  window.digestPixels = digestPixels;
  window.pagesPut = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function putAndRecord(image, ...rest) {
    if (this.canvas.id === 'screen') window.pagesPut.push(digestPixels(image.data));
    return put.call(this, image, ...rest);
  };
  window.entriesTaken = [];
  window.entryTimes = [];
  const set = Uint16Array.prototype.set;
  Uint16Array.prototype.set = function setAndRecord(source, ...rest) {
    if (Array.isArray(source)) {
      window.entriesTaken.push(...source);
      window.entryTimes.push(...source.map(() => performance.now()));
    }
    return set.call(this, source, ...rest);
  };
  window.messages = [];
  window.announcements = [];
  document.addEventListener('DOMContentLoaded', () => {
    for (const [id, list] of [['message', window.messages], ['spoken', window.announcements]]) {
      const element = document.getElementById(id);
      if (!element) continue;
      new MutationObserver(() => list.push(element.textContent)).observe(element, { childList: true, characterData: true, subtree: true });
    }
  });
}

// The built page (build-web/) on a local server, and a browser, for the
// tests of one file: { server, browser } once they have started.
export function useSite() {
  const site = {};
  before(async () => {
    site.server = await serve(webDir);
    site.browser = await launch();
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.close();
  });
  return site;
}

// Puts the stand-ins above into every page of `context`.
export function watch(context) {
  return context.addInitScript(`(${recordPages})(${digest});`);
}

// A fresh visitor: a new context, the page loaded and its first frame shown.
// `options` are the context's, with `url` for the page (server.url and
// any query) and `before(context)` run before the page opens.
export async function open(browser, options) {
  const { url, before, ...contextOptions } = options;
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, acceptDownloads: true, ...contextOptions });
  await watch(context);
  if (before) await before(context);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await waitForFirstFrame(page);
  return { context, page, errors };
}

export function waitForFirstFrame(page) {
  return page.waitForFunction(() => document.getElementById('screen').dataset.frames !== undefined);
}

// The frames shown so far, and a digest of the page on #screen.
export function screenState(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const pixels = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    return { frames: Number(screen.dataset.frames), digest: window.digestPixels(pixels) };
  });
}

// The digests of every page put on #screen so far.
export function pagesPut(page) {
  return page.evaluate(() => window.pagesPut);
}

// The key queue's entries that the program has taken so far.
export function entriesTaken(page) {
  return page.evaluate(() => window.entriesTaken);
}

// Writes what #screen shows, what was expected and where they differ into a
// folder, and returns a line that says where to look.
export async function showDifference(page, expected, what) {
  const folder = await mkdtemp(join(tmpdir(), 'armsim-web-failure-'));
  const shown = Buffer.from(await page.evaluate(() => {
    const pixels = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 350).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return btoa(text);
  }), 'base64');
  const wanted = rgbaOf(expected);
  const diff = new Uint8Array(wanted.length);
  let differing = 0;
  for (let i = 0; i < wanted.length; i += 4) {
    const same = shown.subarray(i, i + 4).every((v, c) => v === wanted[i + c]);
    if (!same) differing++;
    diff.set(same ? [wanted[i] >> 2, wanted[i + 1] >> 2, wanted[i + 2] >> 2, 255] : [255, 0, 0, 255], i);
  }
  await writeFile(join(folder, 'shown.png'), writeRgbPng(width, height, shown));
  await writeFile(join(folder, 'expected.png'), writeRgbPng(width, height, wanted));
  await writeFile(join(folder, 'diff.png'), writeRgbPng(width, height, diff));
  return `${what}: ${differing} pixels differ; see shown.png, expected.png and diff.png (red: differing) in ${folder}`;
}

// The digests of native frames, to hold against pagesPut: the last pages
// put on #screen are the session's frames, in order.
export function digestsOf(frames) {
  return frames.map((frame) => digest(rgbaOf(frame)));
}

// Fingers on the touch screen through the DevTools protocol: real touch
// events, from which the browser makes the pointer events. Each finger by
// its id; lifting one leaves the others down.
export class Fingers {
  #cdp;
  #down = new Map();

  static async on(page) {
    const fingers = new Fingers();
    fingers.#cdp = await page.context().newCDPSession(page);
    return fingers;
  }

  #send(type, points) {
    return this.#cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([id, { x, y }]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  down(id, at) {
    this.#down.set(id, at);
    return this.#send('touchStart', [...this.#down]);
  }

  move(id, at) {
    this.#down.set(id, at);
    return this.#send('touchMove', [...this.#down]);
  }

  up(id) {
    const at = this.#down.get(id);
    this.#down.delete(id);
    return this.#send('touchEnd', [[id, at]]);
  }

  // The system takes every touch away (a call coming in, a gesture of its
  // own): pointercancel.
  cancel() {
    this.#down.clear();
    return this.#send('touchCancel', []);
  }
}

// The middle of an element, in CSS pixels of the viewport.
export async function middleOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} is not shown`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Clicks a button of the bar: through Menu where the bar is folded (a
// narrow or short window) and the button is under it.
export async function clickButton(page, selector) {
  if (!(await page.isVisible(selector)) && (await page.isVisible('#menu-toggle'))) await page.click('#menu-toggle');
  await page.click(selector);
}
