// The page in Debian's Chromium, as a visitor meets it: every page it shows,
// pixel for pixel against the native headless armsim typed the same keys; the
// keys that must not scroll; the end; an idle tab; and what it says where it
// cannot run. Needs build/ (native) and build-web/ (./build.sh web).

import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { webDir } from './support/builds.js';
import { nativeFrames } from './support/native.js';
import { clickButton, digestsOf, open as openPage, screenState, showDifference, useSite } from './support/page.js';
import { readPalettePng } from './support/png.js';
import { serve } from './support/server.js';

const site = useSite();

// A fresh visitor: the program waiting for its first key.
function open(options = {}) {
  const { query = '', ...contextOptions } = options;
  return openPage(site.browser, { url: site.server.url + query, ...contextOptions });
}

// --- A session -------------------------------------------------------------
//
// Each step is a key as the page gets it (`press`, a Playwright key name) and
// as the native armsim gets it (`codes`, on standard input), and whether it
// draws a frame. A held key is one keydown and its repeats, then a keyup.

const key = (press, codes, redraws) => ({ action: 'press', press, codes, redraws });
const Right = key('ArrowRight', [0, 77], true);
const Left = key('ArrowLeft', [0, 75], true);
const Up = key('ArrowUp', [0, 72], true);
const F1 = key('F1', [0, 59], true);
const Space = key('Space', [32], true);
const X = key('x', [120], false);
const joint = (n) => key(String(n), [48 + n], false);
const times = (step, n) => Array(n).fill(step);
const held = (step, n) => [...times({ ...step, action: 'down' }, n), { action: 'up', press: step.press, codes: [], redraws: false }];
const save = { action: 'save', codes: [], redraws: false };

// Every joint to both of its limits and one press past each, the clamp both
// ways, and the poses whose end points show the one-pixel residues.
const session = [
  // Joint 3 (selected at start) at -88 with the clamp open: the tips at
  // y -4.99 and -3.99 truncate toward zero.
  Space, Right, Space,
  // Other extended keys redraw the same picture; other characters draw nothing.
  Up, F1, X,
  // Joint 1 at -180: link 1 ends one pixel above its base. Then its lower
  // limit, -190, and past it; held to its upper limit, 10, and past it; back.
  joint(1), ...times(Left, 45), ...times(Left, 5), Left, ...held(Right, 101), ...times(Left, 50),
  // Joint 2 at 0: the closed tips one pixel apart. The picture saved there.
  joint(2), ...times(Left, 45), save, ...times(Left, 80), Left, ...held(Right, 161), ...times(Left, 35),
  // Joint 3 from -88 to -160 and past it, then to 160 and past it.
  joint(3), ...held(Left, 37), ...times(Right, 161),
  Space, Space,
];

describe('a session', () => {
  test('shows every frame exactly as the native armsim does, each as soon as its key is pressed', async () => {
    // A small window: the scaled picture costs the least there.
    const [expected, { context, page, errors }] = await Promise.all([
      nativeFrames(session.flatMap((step) => step.codes)),
      open({ viewport: { width: 480, height: 320 } }),
    ]);
    assert.equal(expected.length, 1 + session.filter((step) => step.redraws).length);
    const digests = digestsOf(expected);
    const start = await screenState(page);
    assert.equal(start.frames, 1, 'the first frame is frame 1, as in the native frame log');
    assert.equal(start.digest, digests[0], await showDifference(page, expected[0], 'the first frame'));
    let frame = 0;
    for (const [number, step] of session.entries()) {
      if (step.action === 'save') {
        const [download] = await Promise.all([page.waitForEvent('download'), clickButton(page, '#save')]);
        assert.match(download.suggestedFilename(), /^armsim-\d{8}-\d{6}\.png$/);
        const saved = readPalettePng(await readFile(await download.path()));
        assert.deepEqual({ ...saved, indices: null }, { ...expected[frame], indices: null }, 'size, palette and pHYs');
        assert.ok(Buffer.from(saved.indices).equals(Buffer.from(expected[frame].indices)), 'the colour indices');
        assert.equal(await page.textContent('#message'), `The picture on view is saved as ${download.suggestedFilename()}.`);
        continue;
      }
      if (step.action === 'up') {
        await page.keyboard.up(step.press);
        continue;
      }
      await page.keyboard[step.action](step.press);
      if (step.redraws) frame++;
      // No waiting: the key has reached the program and its frame is on
      // #screen by the time the browser has handled the key.
      const state = await screenState(page);
      const what = `step ${number} (${step.action} ${step.press}), frame ${frame + 1}`;
      assert.equal(state.frames, start.frames + frame, `${what}: pages shown`);
      if (state.digest !== digests[frame]) assert.fail(await showDifference(page, expected[frame], what));
    }
    assert.equal(frame + 1, expected.length);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the keys', () => {
  test('never scroll a page taller than the window, and shortcuts with Ctrl or Alt stay the browser\'s', async () => {
    const { context, page } = await open();
    await page.evaluate(() => {
      const filler = document.createElement('div');
      filler.style.cssText = 'flex: none; height: 3000px; width: 3000px';
      document.body.append(filler);
      window.prevented = [];
      // After the page's own listener, which listens while capturing.
      addEventListener('keydown', (event) => {
        if (!['Shift', 'Control', 'Alt'].includes(event.key)) window.prevented.push(event.defaultPrevented);
      });
    });
    assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight * 2));
    const scroll = () => page.evaluate(() => [scrollX, scrollY]);

    // Tab is left to the browser, which moves the focus with it.
    const keys = ['ArrowDown', 'ArrowRight', 'Space', 'PageDown', 'End', 'F1', 'F5', 'F12'];
    const back = ['ArrowUp', 'ArrowLeft', 'PageUp', 'Home', 'Shift+Space'];
    const before = await screenState(page);
    for (const name of keys) {
      await page.keyboard.press(name);
      assert.deepEqual(await scroll(), [0, 0], name);
    }
    await page.evaluate(() => scrollTo(200, 400));
    for (const name of back) {
      await page.keyboard.press(name);
      assert.deepEqual(await scroll(), [200, 400], name);
    }
    // Each of them reached the program and drew a frame.
    assert.equal((await screenState(page)).frames, before.frames + keys.length + back.length);
    assert.deepEqual(await page.evaluate(() => window.prevented), Array(keys.length + back.length).fill(true));

    const frames = (await screenState(page)).frames;
    await page.evaluate(() => { window.prevented = []; });
    for (const name of ['Control+ArrowDown', 'Alt+ArrowDown', 'Control+KeyA', 'Control+Home']) await page.keyboard.press(name);
    assert.deepEqual(await page.evaluate(() => window.prevented), [false, false, false, false]);
    assert.equal((await screenState(page)).frames, frames, 'no frame: none of them is an extended key or Space');
    await context.close();
  });
});

describe('the help', () => {
  test('has the keys while it is open: Escape closes it and the program goes on', async () => {
    const { context, page, errors } = await open();
    await page.click('#help-open');
    assert.ok(await page.isVisible('#help'));
    assert.match(await page.textContent('#help'), /Start or Back/);
    const before = await screenState(page);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Escape');
    assert.ok(await page.isHidden('#help'));
    assert.deepEqual(await screenState(page), before, 'neither key reached the program');
    await page.keyboard.press('ArrowRight');
    assert.equal((await screenState(page)).frames, before.frames + 1, 'the keys are the program\'s again');
    assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.ended), undefined);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Where the help is taller than the window it scrolls; it must open at
  // its title, not at the link near its end, which was the first thing in it
  // that takes the focus.
  const phone = { hasTouch: true, isMobile: true };
  const openings = [
    { name: 'tapped on a phone held upright', viewport: { width: 390, height: 844 }, ...phone, how: 'tap' },
    { name: 'tapped on a phone held sideways', viewport: { width: 568, height: 320 }, ...phone, how: 'tap' },
    { name: 'clicked in a low window', viewport: { width: 800, height: 400 }, how: 'click' },
    { name: 'pressed from the keyboard in a low window', viewport: { width: 800, height: 400 }, how: 'keyboard' },
  ];
  for (const { name, how, ...options } of openings) {
    test(`${name}, it opens at its title, with the focus there`, async () => {
      const { context, page, errors } = await open(options);
      if (!(await page.isVisible('#help-open'))) await page.click('#menu-toggle');
      if (how === 'tap') await page.tap('#help-open');
      else if (how === 'click') await page.click('#help-open');
      else {
        await page.focus('#help-open');
        await page.keyboard.press('Enter');
      }
      await page.waitForSelector('#help', { state: 'visible' });
      const shown = await page.evaluate(() => {
        const help = document.getElementById('help');
        const title = document.getElementById('help-title').getBoundingClientRect();
        const box = help.getBoundingClientRect();
        return { scrolls: help.scrollHeight > help.clientHeight, top: help.scrollTop, titleInView: title.top >= box.top && title.bottom <= box.bottom, focus: document.activeElement.id };
      });
      assert.deepEqual(shown, { scrolls: true, top: 0, titleInView: true, focus: 'help-title' });
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// Read in the page's place, the notices would end the session: going back
// starts a fresh one.
describe('the notices', () => {
  for (const { name, link } of [{ name: 'from the bar', link: '#fonts a' }, { name: 'from the help', link: '#help a' }]) {
    test(`${name}, open beside the page, whose session goes on`, async () => {
      const { context, page, errors } = await open();
      await page.keyboard.press('ArrowRight');
      const before = await screenState(page);
      if (link.startsWith('#help')) await page.click('#help-open');
      const [notices] = await Promise.all([context.waitForEvent('page'), page.click(link)]);
      await notices.waitForLoadState();
      assert.match(notices.url(), /\/NOTICE\.txt$/);
      assert.match(await notices.textContent('body'), /Hershey/);
      assert.equal(page.url(), site.server.url);
      assert.deepEqual(await screenState(page), before);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('the end', () => {
  test('Escape ends the program: the last picture stays, the page says how to start again, and Start again does', async () => {
    const { context, page, errors } = await open();
    await page.keyboard.press('ArrowRight');
    const last = await screenState(page);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
    assert.deepEqual(await screenState(page), last);
    assert.equal(await page.textContent('#message'), 'armsim has ended: Start again starts it afresh, Open session plays a session file.');
    assert.ok(await page.isVisible('#picture'));
    // The keys are the browser's again and reach nothing.
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await screenState(page), last);
    // No reload: a fresh run, whose keys are the program's.
    const start = digestsOf(await nativeFrames([]))[0];
    await clickButton(page, '#restart');
    await page.waitForFunction(() => document.getElementById('screen').dataset.ended === undefined);
    assert.deepEqual(await screenState(page), { frames: 1, digest: start });
    assert.equal(await page.textContent('#message'), 'armsim has started afresh.');
    assert.ok(await page.isHidden('#restart'), 'only once it has ended');
    await page.keyboard.press('ArrowRight');
    assert.equal((await screenState(page)).frames, 2);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('an idle tab', () => {
  test('spends under 2 % of the time in script', async (t) => {
    const { context, page } = await open();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const read = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const value = (name) => metrics.find((metric) => metric.name === name).value;
      return { script: value('ScriptDuration'), time: value('Timestamp') };
    };
    const first = await read();
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const second = await read();
    const share = (second.script - first.script) / (second.time - first.time);
    t.diagnostic(`script time while idle: ${(share * 100).toFixed(3)} % of ${(second.time - first.time).toFixed(1)} s`);
    assert.ok(share < 0.02, `${share * 100} %`);
    // Still there, and answering at once.
    const before = await screenState(page);
    await page.keyboard.press('Space');
    assert.equal((await screenState(page)).frames, before.frames + 1);
    await context.close();
  });
});

describe('the picture', () => {
  test('is 4:3, letterboxed, as many pixels as the screen has there, and shows the page', async () => {
    const { context, page } = await open({ viewport: { width: 900, height: 500 }, deviceScaleFactor: 2 });
    await page.waitForTimeout(100);
    const box = await page.evaluate(() => {
      const picture = document.getElementById('picture');
      const stage = document.getElementById('stage').getBoundingClientRect();
      const shown = picture.getBoundingClientRect();
      // A point well inside the work area, (300, 150) of the page.
      const x = Math.floor((300.5 / 640) * picture.width);
      const y = Math.floor((150.5 / 350) * picture.height);
      const [r, g, b] = picture.getContext('2d').getImageData(x, y, 1, 1).data;
      return { width: picture.width, height: picture.height, shown: [shown.width, shown.height], stage: [stage.width, stage.height], rgb: [r, g, b] };
    });
    assert.equal(box.height, Math.floor(box.stage[1] * 2), 'as high as the stage, in whole device pixels');
    assert.equal(box.width, Math.floor((box.height * 4) / 3));
    assert.deepEqual(box.shown, [box.width / 2, box.height / 2]);
    assert.ok(box.shown[0] < box.stage[0], 'bars beside it');
    assert.deepEqual(box.rgb, [0x55, 0x55, 0xff], 'the work area\'s light blue');
    await context.close();
  });
});

describe('where the page cannot run', () => {
  test('opened as a file, it says in one sentence that it must be served over HTTP, and how', async () => {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    await page.goto(pathToFileURL(join(webDir, 'index.html')).href);
    const text = await page.textContent('#message');
    assert.match(text, /^armsim must be served over HTTP[^.]*: run "python3 -m http\.server 8000" in this folder .* and open http:\/\/127\.0\.0\.1:8000\/\.$/);
    assert.ok(await page.isVisible('#message'));
    await context.close();
  });

  test('where its program cannot be fetched, it says so', async () => {
    const folder = await mkdtemp(join(tmpdir(), 'armsim-web-'));
    await cp(webDir, folder, { recursive: true });
    await rm(join(folder, 'armsim.wasm'));
    const broken = await serve(folder);
    const context = await site.browser.newContext();
    const page = await context.newPage();
    await page.goto(broken.url);
    await page.waitForFunction(() => document.body.className === 'stopped');
    assert.match(await page.textContent('#message'), /^armsim could not be loaded \(.*\): reload the page to try again\.$/);
    await context.close();
    await broken.close();
    await rm(folder, { recursive: true });
  });

  test('without WebAssembly, it says so', async () => {
    const context = await site.browser.newContext();
    await context.addInitScript(() => { delete window.WebAssembly; });
    const page = await context.newPage();
    await page.goto(site.server.url);
    assert.match(await page.textContent('#message'), /^This browser cannot run armsim, which needs WebAssembly: .*\.$/);
    await context.close();
  });
});
