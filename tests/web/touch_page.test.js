// The touch controls in Debian's Chromium with touch emulation, on a phone
// held upright (390 x 844) and sideways (844 x 390), and their absence on a
// desktop (1280 x 800): laid out beside or under the picture, never over
// it; each control's key through the keyboard's queue, every frame as the
// native armsim draws it for the same codes; a held turn that repeats and
// stops at once on a lifted finger, a cancelled touch, a blurred or hidden
// page; many fingers; no scroll or zoom. The fingers are real touch events
// sent through the DevTools protocol.

import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { nativeFrames } from './support/native.js';
import { digestsOf, entriesTaken, Fingers, middleOf, open, pagesPut, screenState, useSite } from './support/page.js';

const site = useSite();

const phone = { hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
const shapes = {
  portrait: { ...phone, viewport: { width: 390, height: 844 } },
  landscape: { ...phone, viewport: { width: 844, height: 390 } },
};
const desktop = { viewport: { width: 1280, height: 800 } };

// Each control and the codes of its key.
const codes = {
  joint1: [49], joint2: [50], joint3: [51],
  left: [0, 75], right: [0, 77],
  clamp: [32], leave: [27],
};
const control = (name) => `.pad .${name}`;

function visit(options) {
  return open(site.browser, { url: site.server.url, ...options });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the program has taken everything and drawn its frames: no
// new entry or page for 100 ms.
async function settle(page) {
  let last = '';
  for (;;) {
    const now = JSON.stringify(await page.evaluate(() => [window.entriesTaken.length, window.pagesPut.length]));
    if (now === last) return;
    last = now;
    await pause(100);
  }
}

async function tap(fingers, page, name, id = 1) {
  await fingers.down(id, await middleOf(page, control(name)));
  await fingers.up(id);
}

// Holds a finger on a control for `ms`; returns how long it was down, as
// the test measured it (the page can only have seen less).
async function hold(fingers, page, name, ms, id = 1) {
  const at = await middleOf(page, control(name));
  const start = Date.now();
  await fingers.down(id, at);
  await pause(ms);
  await fingers.up(id);
  return Date.now() - start;
}

// How many times a key can have gone in `ms` of holding: at the press, at
// 500 ms, then every 33 ms.
const mostSends = (ms) => (ms < 500 ? 1 : 2 + Math.floor((ms - 500) / 33));

// `entries` is `times` copies of `codes` and nothing else.
function assertRepeated(entries, codesOfKey, what) {
  const times = entries.length / codesOfKey.length;
  assert.ok(Number.isInteger(times), `${what}: ${entries.join(' ')}`);
  assert.deepEqual(entries, Array(times).fill(codesOfKey).flat(), what);
  return times;
}

function overlap(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The distance between two boxes that do not overlap.
function gap(a, b) {
  const dx = Math.max(0, b.x - (a.x + a.width), a.x - (b.x + b.width));
  const dy = Math.max(0, b.y - (a.y + a.height), a.y - (b.y + b.height));
  return Math.hypot(dx, dy);
}

async function boxes(page) {
  return page.evaluate((names) => {
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    const controls = {};
    for (const name of names) {
      const element = document.querySelector(`.pad .${name}`);
      if (element && element.getClientRects().length > 0) controls[name] = box(element);
    }
    return { picture: box(document.getElementById('picture')), bar: box(document.getElementById('bar')), controls };
  }, Object.keys(codes));
}

describe('the layout', () => {
  for (const [shape, options] of Object.entries(shapes)) {
    test(`${shape}: every control shown, at least 48 x 48, in the window, over neither the picture nor each other`, async (t) => {
      const { context, page, errors } = await visit(options);
      await pause(100);
      const folder = await mkdtemp(join(tmpdir(), `armsim-touch-${shape}-`));
      await page.screenshot({ path: join(folder, 'page.png') });
      t.diagnostic(`a screenshot: ${join(folder, 'page.png')}`);
      const { picture, bar, controls } = await boxes(page);
      const { width, height } = options.viewport;
      assert.deepEqual(Object.keys(controls).sort(), Object.keys(codes).sort());
      assert.ok(picture.width >= width * 0.5, `the picture is ${picture.width} wide`);
      assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, 'the picture is 4:3');
      for (const [name, box] of Object.entries(controls)) {
        assert.ok(box.width >= 48 && box.height >= 48, `${name}: ${box.width} x ${box.height}`);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height, `${name} in the window`);
        assert.ok(!overlap(box, picture), `${name} is over the picture`);
        assert.ok(!overlap(box, bar), `${name} is over the bar`);
        for (const [other, otherBox] of Object.entries(controls)) {
          if (other !== name) assert.ok(!overlap(box, otherBox), `${name} is over ${other}`);
        }
      }
      // Leave is apart: a target's width from every other control.
      for (const [name, box] of Object.entries(controls)) {
        if (name !== 'leave') assert.ok(gap(box, controls.leave) >= 48, `leave is ${gap(box, controls.leave)} px from ${name}`);
      }
      if (shape === 'portrait') {
        assert.deepEqual([picture.x, picture.y, picture.width], [0, 0, width], 'on top, at full width');
        for (const box of Object.values(controls)) assert.ok(box.y >= picture.y + picture.height, 'under the picture');
      } else {
        for (const [name, box] of Object.entries(controls)) {
          assert.ok(box.x + box.width <= picture.x || box.x >= picture.x + picture.width, `${name} beside the picture`);
        }
      }
      assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, document.documentElement.scrollHeight <= innerHeight]), [0, 0, true]);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('desktop: no controls and no toggle where there is no touch; the picture as large as before', async () => {
    const { context, page } = await visit(desktop);
    const { picture, controls } = await boxes(page);
    assert.deepEqual(controls, {});
    assert.ok(await page.isHidden('#controls-toggle'));
    assert.ok(picture.height >= 700, `the picture is ${picture.height} high`);
    // A first touch on a touch screen beside the mouse brings them, once
    // the page has fetched them.
    const fingers = await Fingers.on(page);
    await fingers.down(1, { x: 640, y: 300 });
    await fingers.up(1);
    await page.waitForFunction(() => document.body.classList.contains('controls'));
    assert.equal(Object.keys((await boxes(page)).controls).length, 7);
    await context.close();
  });
});

describe('a touch session', () => {
  for (const [shape, options] of Object.entries(shapes)) {
    test(`${shape}: each control sends its key's codes, and every frame is the native armsim's for them`, async () => {
      const { context, page, errors } = await visit(options);
      const fingers = await Fingers.on(page);
      const selected = () => page.evaluate(() => [...document.querySelectorAll('.pad [aria-pressed="true"]')].map((b) => b.className));
      assert.deepEqual(await selected(), ['joint3'], 'joint 3 at start');
      // Taps of each control, holds of each turn, at the joints' limits too.
      const steps = [
        ['tap', 'clamp'], ['tap', 'right'], ['tap', 'joint1'], ['hold', 'left', 900], ['tap', 'right'],
        ['tap', 'joint2'], ['hold', 'right', 800], ['tap', 'left'], ['tap', 'left'], ['tap', 'clamp'],
        ['tap', 'joint3'], ['hold', 'left', 1200], ['tap', 'right'], ['tap', 'leave'],
      ];
      for (const [action, name, ms] of steps) {
        const before = (await entriesTaken(page)).length;
        const held = action === 'tap' ? (await tap(fingers, page, name), 0) : await hold(fingers, page, name, ms);
        await settle(page);
        const entries = (await entriesTaken(page)).slice(before);
        const what = `${action} ${name}`;
        if (action === 'tap') {
          assert.deepEqual(entries, codes[name], what);
        } else {
          const times = assertRepeated(entries, codes[name], what);
          assert.ok(times >= 2 && times <= mostSends(held), `${what}: ${times} times in ${held} ms`);
        }
        if (name.startsWith('joint')) assert.deepEqual(await selected(), [name], `${what} marks it selected`);
      }
      await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
      const all = await entriesTaken(page);
      const expected = await nativeFrames(all);
      const { frames } = await screenState(page);
      assert.equal(frames, expected.length, 'frames, as the native frame log counts them');
      assert.deepEqual((await pagesPut(page)).slice(-expected.length), digestsOf(expected), 'each frame\'s pixels');
      assert.ok(await page.isHidden(control('clamp')), 'the controls go when the program ends');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// A held turn, then `stop`; the repeat must end at once, with no key after.
// Each stop's event, as the page gets it.
const stoppers = {
  'the finger lifted': ['pointerup', ({ fingers }) => fingers.up(1)],
  'the touch cancelled': ['pointercancel', ({ fingers }) => fingers.cancel()],
  'the page blurred (another window focused)': ['blur', async ({ page }) => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    const other = await page.context().newPage();
    await other.bringToFront();
    await page.waitForFunction(() => !document.hasFocus());
  }],
  // Headless Chromium hides no page: a stand-in for the browser's own
  // change of visibility, as a tab put in the background makes it.
  'the page hidden (a stand-in for a tab put in the background)': ['visibilitychange', ({ page }) => page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  })],
};

describe('a held turn', () => {
  for (const [what, [event, stop]] of Object.entries(stoppers)) {
    test(`stops at once: ${what}`, async () => {
      const { context, page } = await visit(shapes.landscape);
      const fingers = await Fingers.on(page);
      await page.evaluate((type) => {
        addEventListener(type, () => { window.stoppedAt ??= performance.now(); }, true);
      }, event);
      await fingers.down(1, await middleOf(page, control('right')));
      await pause(700);
      assert.ok((await entriesTaken(page)).length >= 8, 'repeating by now');
      await stop({ page, fingers });
      await pause(500);
      const { stoppedAt, times } = await page.evaluate(() => ({ stoppedAt: window.stoppedAt, times: window.entryTimes }));
      assert.ok(stoppedAt !== undefined, `the page got ${event}`);
      // A send under way as it came may still be taken a moment after it.
      const late = times.filter((time) => time > stoppedAt + 5);
      assert.deepEqual(late.map((time) => Math.round(time - stoppedAt)), [], 'ms after the stop that keys came');
      assertRepeated(await entriesTaken(page), codes.right, 'only the turn');
      await context.close();
    });
  }
});

describe('many fingers', () => {
  test('each control\'s key goes once a touch, and each repeat ends with its own finger', async () => {
    const { context, page } = await visit(shapes.portrait);
    const fingers = await Fingers.on(page);
    const taken = async () => (await entriesTaken(page)).length;
    // Three fingers at once: one key each.
    await fingers.down(1, await middleOf(page, control('left')));
    await fingers.down(2, await middleOf(page, control('clamp')));
    await fingers.down(3, await middleOf(page, control('joint1')));
    await settle(page);
    assert.deepEqual(await entriesTaken(page), [0, 75, 32, 49]);
    await fingers.up(2);
    await fingers.up(3);
    // The left turn repeats on; a tap of the right turn is one key among its
    // repeats, and ends nothing.
    await pause(600);
    let before = await taken();
    await tap(fingers, page, 'right', 4);
    await pause(200);
    let entries = (await entriesTaken(page)).slice(before);
    const rights = entries.filter((code, i) => i % 2 === 1 && code === 77).length;
    assert.equal(rights, 1, `one right among the repeats: ${entries.join(' ')}`);
    assert.ok(entries.length >= 8, 'the left turn still repeats');
    // The finger slides off its control, over the picture and onto the
    // other turn: still the left turn's, repeating, until it lifts.
    await fingers.move(1, { x: 195, y: 150 });
    await fingers.move(1, await middleOf(page, control('right')));
    before = await taken();
    await pause(300);
    entries = (await entriesTaken(page)).slice(before);
    assertRepeated(entries, codes.left, 'slid off, still the left turn');
    assert.ok(entries.length >= 10);
    await fingers.up(1);
    await settle(page);
    before = await taken();
    await pause(400);
    assert.equal(await taken(), before, 'nothing once it lifts');
    // A tap that slides off a control that does not repeat: once.
    before = await taken();
    await fingers.down(5, await middleOf(page, control('clamp')));
    await fingers.move(5, { x: 195, y: 150 });
    await pause(700);
    await fingers.up(5);
    await settle(page);
    assert.deepEqual((await entriesTaken(page)).slice(before), codes.clamp);
    // And every frame still the native armsim's.
    const expected = await nativeFrames(await entriesTaken(page));
    assert.deepEqual((await pagesPut(page)).slice(-expected.length), digestsOf(expected));
    await context.close();
  });
});

describe('the page under the fingers', () => {
  test('neither scrolls nor zooms, on the controls or on the picture, and selects no text', async () => {
    const { context, page } = await visit(shapes.portrait);
    const fingers = await Fingers.on(page);
    const view = () => page.evaluate(() => ({ scale: visualViewport.scale, scroll: [scrollX, scrollY], selected: getSelection().toString() }));
    const still = { scale: 1, scroll: [0, 0], selected: '' };
    const pinch = async (at) => {
      await fingers.down(1, { x: at.x - 20, y: at.y });
      await fingers.down(2, { x: at.x + 20, y: at.y });
      for (let i = 1; i <= 10; i++) {
        await fingers.move(1, { x: at.x - 20 - i * 8, y: at.y - i * 4 });
        await fingers.move(2, { x: at.x + 20 + i * 8, y: at.y + i * 4 });
        await pause(16);
      }
      await fingers.up(1);
      await fingers.up(2);
      await pause(300);
    };
    const swipe = async (from, dy) => {
      await fingers.down(1, from);
      for (let i = 1; i <= 10; i++) {
        await fingers.move(1, { x: from.x, y: from.y + (dy * i) / 10 });
        await pause(16);
      }
      await fingers.up(1);
      await pause(300);
    };
    for (const name of ['clamp', 'left', 'joint2']) {
      await pinch(await middleOf(page, control(name)));
      assert.deepEqual(await view(), still, `a pinch on ${name}`);
    }
    await pinch(await middleOf(page, '#picture'));
    assert.deepEqual(await view(), still, 'a pinch on the picture');
    await swipe(await middleOf(page, control('right')), -300);
    await swipe(await middleOf(page, '#message'), -300);
    assert.deepEqual(await view(), still, 'swipes');
    await context.close();
  });
});

describe('the controls step aside', () => {
  test('while the keyboard is used, come back at the next touch, and the toggle hides and shows them', async () => {
    const { context, page } = await visit(shapes.landscape);
    const fingers = await Fingers.on(page);
    const shown = async () => page.isVisible(control('clamp'));
    const withControls = (await boxes(page)).picture.width;
    assert.ok(await shown());
    await page.keyboard.press('ArrowRight');
    assert.ok(!(await shown()), 'a key puts them aside');
    await page.waitForFunction((before) => document.getElementById('picture').getBoundingClientRect().width > before, withControls);
    assert.equal(await page.textContent('#controls-toggle'), 'Show controls');
    await fingers.down(1, await middleOf(page, '#picture'));
    await fingers.up(1);
    assert.ok(await shown(), 'a touch brings them back');
    await settle(page);
    const taken = (await entriesTaken(page)).length;
    // The toggle, tapped (under Menu, on a phone): hidden, and a touch does
    // not bring them back; tapped again: shown.
    const toggle = async () => {
      for (const selector of ['#menu-toggle', '#controls-toggle']) {
        await fingers.down(2, await middleOf(page, selector));
        await fingers.up(2);
      }
    };
    await toggle();
    assert.ok(!(await shown()), 'hidden');
    await fingers.down(1, await middleOf(page, '#picture'));
    await fingers.up(1);
    assert.ok(!(await shown()), 'a touch leaves them hidden');
    await toggle();
    assert.ok(await shown(), 'shown again');
    await settle(page);
    assert.equal((await entriesTaken(page)).length, taken, 'the toggle sends no key');
    await context.close();
  });
});
