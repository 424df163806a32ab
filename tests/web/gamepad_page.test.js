// Gamepads on the page in Debian's Chromium, which has no pad to give: the
// test installs a stand-in for navigator.getGamepads that returns the pads
// it describes, in the standard layout, and tells the page when one is
// plugged in or out, as the browser does. The page reads them, hands the
// program neutral buttons, and the program maps them to keys: every frame
// as the native armsim draws it for those keys, a held turn that repeats and
// ends on release, unplugging or blur; a pad of unknown layout and the
// buttons that map to nothing do nothing.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { nativeFrames } from './support/native.js';
import { digestsOf, entriesTaken, Fingers, middleOf, open, pagesPut, screenState, useSite } from './support/page.js';

const site = useSite();

// The stand-in: window.testPads[i] is pad i, or null once unplugged.
function installPads() {
  window.testPads = [];
  navigator.getGamepads = () => window.testPads.map((pad) => pad && structuredClone(pad));
}

function visit(options = {}) {
  return open(site.browser, {
    url: site.server.url,
    before: (context) => context.addInitScript(installPads),
    ...options,
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Pad `index` holding the standard buttons `pressed` and its left stick at
// `x`; plugged in where it was not. Waits for the page's next readings.
async function setPad(page, { index = 0, pressed = [], x = 0, mapping = 'standard' } = {}) {
  await page.evaluate(({ index, pressed, x, mapping }) => {
    const plugged = !window.testPads[index];
    window.testPads[index] = {
      index, id: 'a stand-in pad', mapping, connected: true, timestamp: performance.now(),
      buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i), touched: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 })),
      axes: [x, 0, 0, 0],
    };
    if (plugged) dispatchEvent(new Event('gamepadconnected'));
  }, { index, pressed, x, mapping });
  await pause(60);
}

async function unplug(page, index = 0) {
  await page.evaluate((i) => {
    window.testPads[i] = null;
    dispatchEvent(new Event('gamepaddisconnected'));
  }, index);
  await pause(60);
}

// The standard layout's button indices.
const button = { A: 0, B: 1, X: 2, Y: 3, LB: 4, RB: 5, Back: 8, Start: 9, Left: 14, Right: 15 };
// The neutral button each gives, as the page hands it over (256 + its number).
const entry = { A: 256, B: 257, X: 258, Y: 259, LB: 260, RB: 261, Back: 262, Start: 263, Left: 264, Right: 265 };

async function press(page, name) {
  await setPad(page, { pressed: [button[name]] });
  await setPad(page);
}

// How many times a turn can have gone in `ms` of holding.
const mostSends = (ms) => (ms < 500 ? 1 : 2 + Math.floor((ms - 500) / 33));

const selected = (page) => page.evaluate(() => /^joint (\d)/.exec(document.getElementById('message').textContent)?.[1]);

describe('the mapping', () => {
  // Each press, the keys it stands for, and the joint selected after it
  // (the shoulders step from the selected one, 1 → 2 → 3 → 1).
  const session = [
    ['Right', [0, 77], '3'], ['A', [32], '3'], ['X', [49], '1'], ['Left', [0, 75], '1'],
    ['Y', [50], '2'], ['Right', [0, 77], '2'], ['B', [51], '3'], ['Left', [0, 75], '3'],
    ['LB', [50], '2'], ['Right', [0, 77], '2'], ['RB', [51], '3'], ['RB', [49], '1'],
    ['Left', [0, 75], '1'], ['LB', [51], '3'], ['Right', [0, 77], '3'], ['A', [32], '3'],
  ];
  for (const leave of ['Start', 'Back']) {
    test(`every button as its keys, every frame the native armsim's for them; ${leave} leaves`, async () => {
      const { context, page, errors } = await visit();
      for (const [name, , joint] of session) {
        await press(page, name);
        assert.equal(await selected(page), joint, `after ${name}`);
      }
      await press(page, leave);
      await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
      assert.deepEqual(await entriesTaken(page), [...session.map(([name]) => entry[name]), entry[leave]]);
      const expected = await nativeFrames([...session.flatMap(([, codes]) => codes), 27]);
      assert.equal((await screenState(page)).frames, expected.length);
      assert.deepEqual((await pagesPut(page)).slice(-expected.length), digestsOf(expected));
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('a pad of unknown layout, and the standard buttons that map to nothing, do nothing', async () => {
    const { context, page } = await visit();
    // Unknown layout: its buttons 0, 8 and 9 are no A, Back or Start.
    await setPad(page, { index: 0, mapping: '', pressed: [0, 8, 9, 14], x: -1 });
    await setPad(page, { index: 0, mapping: '' });
    // Triggers, the sticks' presses, D-pad up and down, Home; the stick
    // inside its dead zone.
    await setPad(page, { index: 1, pressed: [6, 7, 10, 11, 12, 13, 16], x: 0.4 });
    await pause(700);
    await setPad(page, { index: 1 });
    assert.deepEqual(await entriesTaken(page), []);
    assert.equal((await screenState(page)).frames, 1);
    // The standard pad still works beside it.
    await setPad(page, { index: 1, pressed: [button.A] });
    assert.deepEqual(await entriesTaken(page), [entry.A]);
    await context.close();
  });
});

describe('a held turn', () => {
  const holds = {
    'the D-pad': { pressed: [button.Right] },
    'the left stick past its dead zone': { x: 0.8 },
  };
  for (const [what, held] of Object.entries(holds)) {
    test(`on ${what} repeats as a held key, and stops on release`, async () => {
      const { context, page } = await visit();
      const start = Date.now();
      await setPad(page, held);
      await pause(800);
      await setPad(page);
      const heldFor = Date.now() - start;
      await pause(400);
      const taken = await entriesTaken(page);
      assert.ok(taken.every((e) => e === entry.Right), taken.join(' '));
      assert.ok(taken.length >= 4 && taken.length <= mostSends(heldFor), `${taken.length} in ${heldFor} ms`);
      await pause(300);
      assert.equal((await entriesTaken(page)).length, taken.length, 'nothing after the release');
      await context.close();
    });
  }

  const stoppers = {
    'the pad unplugged': (page) => unplug(page),
    'the page blurred': async (page) => {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
      const other = await page.context().newPage();
      await other.bringToFront();
      await page.waitForFunction(() => !document.hasFocus());
    },
  };
  for (const [what, stop] of Object.entries(stoppers)) {
    test(`ends at once with ${what}`, async () => {
      const { context, page } = await visit();
      await setPad(page, { pressed: [button.Left] });
      await pause(700);
      await stop(page);
      await pause(100);
      const taken = (await entriesTaken(page)).length;
      assert.ok(taken >= 4, 'it repeated');
      await pause(500);
      assert.equal((await entriesTaken(page)).length, taken, 'nothing after it');
      await context.close();
    });
  }

  test('a pad plugged in again is taken, with nothing else changed', async () => {
    const { context, page } = await visit();
    await press(page, 'X');
    await unplug(page);
    await press(page, 'Right');
    await setPad(page, { index: 1, pressed: [button.Right] });
    await setPad(page, { index: 1 });
    assert.deepEqual(await entriesTaken(page), [entry.X, entry.Right, entry.Right]);
    assert.equal(await selected(page), '1');
    await context.close();
  });
});

describe('with the touch controls', () => {
  test('they step aside while a pad is used, and come back at the next touch', async () => {
    const { context, page } = await visit({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
    assert.ok(await page.isVisible('.pad .clamp'));
    await press(page, 'Right');
    assert.ok(await page.isHidden('.pad .clamp'));
    const fingers = await Fingers.on(page);
    await fingers.down(1, await middleOf(page, '#picture'));
    await fingers.up(1);
    assert.ok(await page.isVisible('.pad .clamp'));
    await context.close();
  });
});
