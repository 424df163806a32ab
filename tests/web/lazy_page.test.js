// What the page fetches only when it is needed: the touch controls
// (touch.js, repeat.js, key_names.js, touch.css) on a touch screen or at the
// first touch, the gamepads (gamepad.js, repeat.js) once a pad is shown, the
// embedding (embed.js) in a frame (?embed), the layout of a narrow or short
// window (phone.css) in one. Where the first frame needs
// them they come with it, fetched at once by index.html beside the program,
// not after page.js has been read; elsewhere the first frame goes without
// them, and offline they come from the service worker's cache.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Fingers, open, useSite, waitForFirstFrame } from './support/page.js';

const site = useSite();

const later = ['touch.js', 'touch.css', 'repeat.js', 'key_names.js', 'gamepad.js', 'embed.js', 'phone.css'];

// At the first frame on #screen: which of `later` had been fetched, which
// the head had preload links for; and as that frame was painted (read in
// the animation frame after it), the body's classes and where the picture
// was.
function watchFirstFrame(names) {
  new MutationObserver((records, observer) => {
    if (!records.some((record) => record.target.id === 'screen')) return;
    observer.disconnect();
    const named = (urls) => [...new Set(urls.map((url) => new URL(url).pathname.split('/').pop()))]
      .filter((name) => names.includes(name)).sort();
    const fetched = named(performance.getEntriesByType('resource').map((entry) => entry.name));
    const preloaded = named([...document.head.querySelectorAll('link[rel=modulepreload], link[rel=preload], link[rel=stylesheet]')]
      .filter((link) => !link.media || matchMedia(link.media).matches).map((link) => link.href));
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const { x, y, width, height } = document.getElementById('picture').getBoundingClientRect();
      window.atFirstFrame = { fetched, preloaded, classes: document.body.className, picture: { x, y, width, height } };
    }));
  }).observe(document, { subtree: true, attributeFilter: ['data-frames'] });
}

async function visit(options, query = '') {
  return open(site.browser, {
    url: `${site.server.url}${query}`,
    before: (context) => context.addInitScript(`(${watchFirstFrame})(${JSON.stringify(later)});`),
    ...options,
  });
}

// Which of `later` the page has fetched so far.
function fetchedNow(page) {
  return page.evaluate((names) => [...new Set(performance.getEntriesByType('resource')
    .map((entry) => new URL(entry.name).pathname.split('/').pop())
    .filter((name) => names.includes(name)))].sort(), later);
}

const desktop = { viewport: { width: 1280, height: 800 } };
const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };

describe('before the first frame', () => {
  // Each visit, and what it has fetched by its first frame, each at once
  // (a link of the head that applies), not once page.js had been read.
  const visits = [
    ['a desktop without touch', desktop, '', []],
    ['a phone', phone, '', ['key_names.js', 'phone.css', 'repeat.js', 'touch.css', 'touch.js']],
    ['a desktop, in a frame', desktop, '?embed', ['embed.js']],
    ['a phone, in a frame', phone, '?embed', ['embed.js', 'key_names.js', 'phone.css', 'repeat.js', 'touch.css', 'touch.js']],
    ['a small window without touch', { viewport: { width: 700, height: 600 } }, '', ['phone.css']],
  ];
  for (const [what, options, query, expected] of visits) {
    test(`${what}: ${expected.join(', ') || 'none of them'}`, async () => {
      const { context, page, errors } = await visit(options, query);
      const first = await (await page.waitForFunction(() => window.atFirstFrame)).jsonValue();
      assert.deepEqual(first.fetched, expected);
      assert.deepEqual(first.preloaded, expected);
      // The controls were there at the first frame, and the picture where
      // it stays: nothing moves once they come.
      const touch = expected.includes('touch.js');
      assert.equal(first.classes.split(' ').includes('controls'), touch);
      assert.deepEqual(await page.evaluate(() => {
        const { x, y, width, height } = document.getElementById('picture').getBoundingClientRect();
        return { x, y, width, height };
      }), first.picture);
      assert.deepEqual(await fetchedNow(page), expected, 'nothing more once it runs');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('on first use', () => {
  const uses = [
    ['a window made narrow', ['phone.css'], async (page) => {
      await page.setViewportSize({ width: 600, height: 800 });
      await page.waitForFunction(() => document.getElementById('menu-toggle').checkVisibility());
    }],
    ['a first touch', ['key_names.js', 'repeat.js', 'touch.css', 'touch.js'], async (page) => {
      const fingers = await Fingers.on(page);
      await fingers.down(1, { x: 640, y: 300 });
      await fingers.up(1);
      await page.waitForFunction(() => document.body.classList.contains('controls'));
    }],
    ['a gamepad shown', ['gamepad.js', 'repeat.js'], async (page) => {
      // A pad holding A, let go of before the page can have fetched
      // gamepad.js: the press that showed it still counts.
      await page.evaluate(() => {
        const pad = (pressed) => ({
          index: 0, id: 'a stand-in pad', mapping: 'standard', connected: true,
          buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pressed && i === 0 })), axes: [0, 0, 0, 0],
        });
        let pads = [pad(true)];
        navigator.getGamepads = () => pads;
        dispatchEvent(new Event('gamepadconnected'));
        pads = [pad(false)];
      });
      await page.waitForFunction(() => window.entriesTaken.includes(256));
    }],
  ];
  for (const [what, expected, use] of uses) {
    test(`${what} on a desktop fetches ${expected.join(', ')}, and only then`, async () => {
      const { context, page, errors } = await visit(desktop);
      assert.deepEqual(await fetchedNow(page), []);
      await use(page);
      assert.deepEqual(await fetchedNow(page), expected);
      assert.deepEqual(errors, []);
      await context.close();
    });

    // The service worker kept them at the first visit, fetched or not.
    test(`${what} on a desktop, offline after a first visit: from the worker's cache`, async () => {
      const { context, page, errors } = await visit(desktop);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await context.setOffline(true);
      await page.reload();
      await waitForFirstFrame(page);
      await use(page);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
