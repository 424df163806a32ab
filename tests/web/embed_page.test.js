// armsim inside a page of another origin, in Debian's Chromium: the host
// page of docs/web.md as it stands (armsim's address put in), on a server
// of its own, so that the host and armsim are two origins. It plays a
// session read-only and then with the keyboard, every frame against the
// native armsim; armsim takes no key or focus before a click, scrolls
// nothing of its host, fits its frame at 4:3; the messages go both ways
// with the named origin, and a message of any other origin changes nothing.
// Needs build/ (native) and build-web/.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { inflateRawSync } from 'node:zlib';

import { projectDir } from './support/builds.js';
import { nativeFrames } from './support/native.js';
import { digestsOf, useSite, watch } from './support/page.js';
import { serve } from './support/server.js';

const site = useSite();
const placeholder = 'https://armsim.example.org/';

// The host page of docs/web.md, and the pages of a third origin.
let folder = null;
let hostServer = null;
let foreignServer = null;
let hostPage = '';

before(async () => {
  const doc = await readFile(join(projectDir, 'docs', 'web.md'), 'utf8');
  const [, page] = /### A host page[\s\S]*?```html\n([\s\S]*?)```/.exec(doc);
  assert.ok(page.includes(placeholder), 'the host page names armsim\'s address');
  hostPage = page;
  folder = await mkdtemp(join(tmpdir(), 'armsim-embed-'));
  await writeFile(join(folder, 'index.html'), page.replace(placeholder, site.server.url));
  // A page of another origin that talks to the frame armsim is in, as the
  // host would: it sends a Space and asks for the pose, posted to any origin.
  await writeFile(join(folder, 'foreign.html'), `<!doctype html><script>
    const armsim = parent.frames[0];
    addEventListener('message', (event) => { window.heard = (window.heard || 0) + 1; });
    window.send = () => {
      armsim.postMessage({ armsim: 'keys', codes: [32] }, '*');
      armsim.postMessage({ armsim: 'keys', codes: [0, 77] }, '*');
      armsim.postMessage({ armsim: 'pose' }, '*');
    };
  </script>`);
  hostServer = await serve(folder);
  foreignServer = await serve(folder);
});

after(async () => {
  await hostServer?.close();
  await foreignServer?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

// The codes of the host page's session.
function sessionCodes() {
  const [, fragment] = /const session = '#keys=([^']+)'/.exec(hostPage);
  const text = inflateRawSync(Buffer.from(fragment, 'base64url')).toString('latin1');
  return text.split('\n').filter((line) => /^\d+ \d+$/.test(line)).map((line) => Number(line.split(' ')[1]));
}

const origin = (url) => new URL(url).origin;

// The host page in a fresh visitor's browser, taller than its window so
// that it could scroll; every message that reaches it from armsim's frame,
// in window.fromArmsim.
async function visitHost(url = hostServer.url) {
  const context = await site.browser.newContext({ viewport: { width: 900, height: 700 } });
  await watch(context);
  await context.addInitScript(() => {
    window.fromArmsim = [];
    addEventListener('message', (event) => {
      if (event.data && typeof event.data.armsim === 'string') window.fromArmsim.push({ origin: event.origin, ...event.data });
    });
    addEventListener('DOMContentLoaded', () => {
      if (document.getElementById('armsim')) document.body.style.minHeight = '3000px';
    });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  return { context, page, errors };
}

// armsim's frame, once its address holds `part` and it shows its first
// frame.
async function armsimFrame(page, part = 'embed') {
  await page.waitForFunction((text) => document.getElementById('armsim')?.contentWindow && document.getElementById('armsim').src.includes(text), part);
  for (;;) {
    const frame = page.frames().find((f) => f.url().startsWith(site.server.url) && f.url().includes(part));
    if (frame) {
      try {
        await frame.waitForFunction(() => document.getElementById('screen')?.dataset.frames !== undefined);
        return frame;
      } catch (error) {
        // The frame went (a new address was loaded): the next one.
        if (!/detached|navigat|destroyed/i.test(error.message)) throw error;
      }
    }
    await page.waitForTimeout(20);
  }
}

// The pose in the program's own words, as the page's text alternative says
// it ("joint 2 at 96 degrees"): the angles.
async function anglesSaid(frame) {
  const text = await frame.textContent('#pose');
  return [1, 2, 3].map((n) => Number(new RegExp(`joint ${n} at (-?\\d+) degrees`).exec(text)[1]));
}

const fromArmsim = (page) => page.evaluate(() => window.fromArmsim);
const framesOf = (frame) => frame.evaluate(() => Number(document.getElementById('screen').dataset.frames));
const waitForMessage = (page, type, count = 1) => page.waitForFunction(
  ([t, n]) => window.fromArmsim.filter((m) => m.armsim === t).length >= n, [type, count], { timeout: 20_000 });

// The frames that armsim's frame has put on its screen, the last `n`.
async function lastPages(frame, n) {
  const put = await frame.evaluate(() => window.pagesPut);
  return put.slice(-n);
}

describe('armsim embedded in a page of another origin', () => {
  test('plays the session read-only: every frame the native armsim\'s, no key of the visitor taken, Escape neither; then the host is told it ended', async () => {
    const { context, page, errors } = await visitHost();
    try {
      const frame = await armsimFrame(page);
      const codes = sessionCodes();
      const expected = digestsOf(await nativeFrames(codes));
      // Before a click: the host keeps the focus.
      assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'armsim took the focus');
      // The visitor clicks the picture and types while the session plays.
      await page.click('#armsim');
      await page.keyboard.press('Space');
      await page.keyboard.press('Escape');
      await page.keyboard.press('ArrowLeft');
      await waitForMessage(page, 'ended');
      assert.deepEqual(await lastPages(frame, expected.length), expected);
      const told = await fromArmsim(page);
      assert.ok(told.every((m) => m.origin === origin(site.server.url)));
      assert.deepEqual(told.filter((m) => m.armsim === 'frame').map((m) => m.frame), expected.map((_, i) => i + 1));
      assert.deepEqual(told.filter((m) => m.armsim !== 'frame').map((m) => m.armsim), ['played', 'ended']);
      assert.equal(await page.evaluate(() => scrollY), 0, 'the host scrolled');
      assert.match(await page.textContent('#told'), /the session has ended/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('then with the keyboard: after the session the visitor\'s keys and the host\'s go in, after a click only; the pose is told', async () => {
    const { context, page, errors } = await visitHost();
    try {
      await armsimFrame(page);
      await page.evaluate(() => { window.fromArmsim = []; });
      await page.click('#again');
      const frame = await armsimFrame(page, 'then=keyboard');
      await page.waitForFunction(() => window.fromArmsim.some((m) => m.armsim === 'played'), null, { timeout: 20_000 });
      const played = sessionCodes();
      const before = await framesOf(frame);
      // Tab puts the focus on the picture in the frame; typed there before
      // a click, nothing is taken.
      await page.click('h1');
      await page.keyboard.press('Tab');
      assert.equal(await frame.evaluate(() => document.activeElement?.id), 'picture');
      await page.keyboard.press('ArrowRight');
      await page.waitForTimeout(200);
      assert.equal(await framesOf(frame), before, 'a key was taken before a click');
      // A click, then the visitor's Left and the host's Space.
      await page.click('#armsim');
      await page.keyboard.press('ArrowLeft');
      await frame.waitForFunction((n) => Number(document.getElementById('screen').dataset.frames) === n, before + 1);
      await page.evaluate((armsimOrigin) => {
        document.getElementById('armsim').contentWindow.postMessage({ armsim: 'keys', codes: [32] }, armsimOrigin);
      }, origin(site.server.url));
      await frame.waitForFunction((n) => Number(document.getElementById('screen').dataset.frames) === n, before + 2);
      const expected = digestsOf(await nativeFrames([...played, 0, 75, 32]));
      assert.deepEqual(await lastPages(frame, expected.length), expected);
      await page.click('#ask');
      await page.waitForFunction(() => /angles/.test(document.getElementById('told').textContent));
      const [pose] = (await fromArmsim(page)).filter((m) => m.armsim === 'pose').map((m) => m.pose);
      assert.equal(pose.selected, 2);
      assert.equal(pose.clamp, 'open');
      assert.deepEqual(pose.joints.map((joint) => joint.angle), await anglesSaid(frame));
      for (const joint of pose.joints) assert.ok(joint.lowest <= joint.angle && joint.angle <= joint.highest, JSON.stringify(joint));
      assert.equal(await page.evaluate(() => scrollY), 0, 'the host scrolled');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a message of another origin changes nothing and is answered nothing; an embedding that names another host hears its parent not', async () => {
    const { context, page } = await visitHost();
    try {
      await armsimFrame(page);
      await page.evaluate(() => { window.fromArmsim = []; });
      await page.click('#again');
      const keyboardFrame = await armsimFrame(page, 'then=keyboard');
      await page.waitForFunction(() => window.fromArmsim.some((m) => m.armsim === 'played'), null, { timeout: 20_000 });
      const before = { frames: await framesOf(keyboardFrame), pages: await keyboardFrame.evaluate(() => window.pagesPut.length) };
      await page.evaluate((url) => new Promise((resolve) => {
        const foreign = document.createElement('iframe');
        foreign.src = url;
        foreign.onload = () => resolve();
        document.body.append(foreign);
      }), `${foreignServer.url}foreign.html`);
      const foreign = page.frames().find((f) => f.url().startsWith(foreignServer.url));
      await page.evaluate(() => { window.fromArmsim = []; });
      await foreign.evaluate(() => window.send());
      await page.waitForTimeout(300);
      assert.equal(await framesOf(keyboardFrame), before.frames, 'a foreign message moved the arm');
      assert.equal(await keyboardFrame.evaluate(() => window.pagesPut.length), before.pages);
      assert.equal(await foreign.evaluate(() => window.heard ?? 0), 0, 'armsim answered a foreign page');
      assert.deepEqual(await fromArmsim(page), []);
      // The host's own message still goes in: the channel is open.
      await page.evaluate((armsimOrigin) => {
        document.getElementById('armsim').contentWindow.postMessage({ armsim: 'keys', codes: [32] }, armsimOrigin);
      }, origin(site.server.url));
      await keyboardFrame.waitForFunction((n) => Number(document.getElementById('screen').dataset.frames) === n, before.frames + 1);
    } finally {
      await context.close();
    }
    // armsim framed by this host, but naming another origin as its host:
    // the host's messages are dropped, and it is told nothing.
    const other = await visitHost();
    try {
      const session = /const session = '([^']+)'/.exec(hostPage)[1];
      await other.page.evaluate(({ url, foreignOrigin, hash }) => {
        document.getElementById('armsim').src = `${url}?embed&then=keyboard&pace=instant&host=${encodeURIComponent(foreignOrigin)}${hash}`;
      }, { url: site.server.url, foreignOrigin: origin(foreignServer.url), hash: session });
      const frame = await armsimFrame(other.page, 'pace=instant');
      await frame.waitForFunction(() => document.getElementById('screen').dataset.frames === '4');
      await other.page.evaluate(() => { window.fromArmsim = []; });
      await other.page.evaluate((armsimOrigin) => {
        document.getElementById('armsim').contentWindow.postMessage({ armsim: 'keys', codes: [32] }, armsimOrigin);
        document.getElementById('armsim').contentWindow.postMessage({ armsim: 'pose' }, armsimOrigin);
      }, origin(site.server.url));
      await other.page.waitForTimeout(300);
      assert.equal(await framesOf(frame), 4);
      assert.deepEqual(await fromArmsim(other.page), []);
    } finally {
      await other.context.close();
    }
  });
});

// The address's choices, on a page of armsim's own origin that frames it
// (the layout does not depend on the host's origin).
describe('the embedding\'s choices', () => {
  const framed = async (query, size = { width: 640, height: 480 }) => {
    const context = await site.browser.newContext({ viewport: { width: 1000, height: 800 }, hasTouch: true });
    await watch(context);
    const page = await context.newPage();
    await page.goto(`${hostServer.url}foreign.html`);
    await page.setContent(`<iframe id="armsim" style="border:0;width:${size.width}px;height:${size.height}px" src="${site.server.url}?embed&${query}"></iframe>`);
    const frame = await armsimFrame(page);
    return { context, page, frame };
  };

  test('without the bar and the controls the picture fills the frame at 4:3, at any frame size', async () => {
    for (const size of [{ width: 640, height: 480 }, { width: 400, height: 500 }, { width: 900, height: 300 }]) {
      const { context, frame } = await framed('bar=hide&controls=hide', size);
      try {
        const box = await frame.evaluate(() => {
          const r = document.getElementById('picture').getBoundingClientRect();
          return { width: r.width, height: r.height, barShown: document.getElementById('message').checkVisibility(), pads: [...document.querySelectorAll('.pad')].some((p) => p.checkVisibility()) };
        });
        const fit = size.width * 3 > size.height * 4 ? { width: (size.height * 4) / 3, height: size.height } : { width: size.width, height: (size.width * 3) / 4 };
        assert.ok(Math.abs(box.width - fit.width) <= 1 && Math.abs(box.height - fit.height) <= 1, `${JSON.stringify(size)}: ${JSON.stringify(box)}`);
        assert.equal(box.barShown, false);
        assert.equal(box.pads, false);
      } finally {
        await context.close();
      }
    }
  });

  // Read-only, a control's keys would go nowhere: none are shown, and the
  // picture has their room.
  test('on a touch screen, the controls where the keys are the visitor\'s, none where the session only plays', async () => {
    const session = /const session = '([^']+)'/.exec(hostPage)[1];
    for (const { then, shown } of [{ then: 'keyboard', shown: true }, { then: 'end', shown: false }]) {
      const { context, page, frame } = await framed(`then=${then}${session}`);
      try {
        // A touch in the frame shows that the device has touch.
        await page.touchscreen.tap(320, 240);
        const pads = await frame.evaluate(() => [...document.querySelectorAll('.pad')].some((p) => p.checkVisibility()));
        assert.equal(pads, shown, `then=${then}`);
      } finally {
        await context.close();
      }
    }
  });

  // A frame lower than a phone held sideways: the controls were cut off at
  // its bottom edge, and left the picture a fifth of the width.
  test('on a touch screen, in a low frame, every control is in the frame, 48 x 48, and nothing over the picture', async () => {
    const session = /const session = '([^']+)'/.exec(hostPage)[1];
    for (const size of [{ width: 640, height: 480 }, { width: 400, height: 300 }, { width: 358, height: 268 }]) {
      const { context, page, frame } = await framed(`then=keyboard${session}`, size);
      try {
        await page.touchscreen.tap(size.width / 2, size.height / 2);
        const shown = await frame.evaluate(() => {
          const box = (e) => { const r = e.getBoundingClientRect(); return { name: e.className || e.id, x: r.x, y: r.y, width: r.width, height: r.height }; };
          const picture = document.getElementById('picture');
          const p = picture.getBoundingClientRect();
          const over = new Set();
          for (let i = 0; i <= 10; i++) {
            for (let j = 0; j <= 10; j++) {
              const top = document.elementFromPoint(p.x + 1 + ((p.width - 2) * i) / 10, p.y + 1 + ((p.height - 2) * j) / 10);
              if (top !== picture) over.add(top ? `${top.tagName} ${top.id} ${top.className}` : 'outside the frame');
            }
          }
          return { picture: box(picture), controls: [...document.querySelectorAll('.pad button, #menu-toggle')].filter((e) => e.checkVisibility()).map(box), over: [...over] };
        });
        const name = `${size.width} x ${size.height}`;
        for (const control of ['joint1', 'left', 'leave', 'clamp', 'right', 'menu-toggle']) {
          assert.ok(shown.controls.some((c) => c.name.split(' ').includes(control)), `${name}: ${control} shown, of ${shown.controls.map((c) => c.name)}`);
        }
        for (const c of shown.controls) {
          assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.width <= size.width + 0.5 && c.y + c.height <= size.height + 0.5, `${name}: ${c.name} in the frame: ${JSON.stringify(c)}`);
          assert.ok(c.width >= 48 && c.height >= 48, `${name}: ${c.name}: ${c.width} x ${c.height}`);
        }
        assert.deepEqual(shown.over, [], `${name}: nothing over the picture`);
        assert.ok(shown.picture.width >= size.width * 0.4, `${name}: the picture ${shown.picture.width} wide`);
      } finally {
        await context.close();
      }
    }
  });

  test('a loop plays the session again once it has ended', async () => {
    const session = /const session = '([^']+)'/.exec(hostPage)[1];
    const { context, frame } = await framed(`pace=instant&then=end&loop${session}`);
    try {
      await frame.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true', null, { timeout: 10_000 });
      const firstRun = await frame.evaluate(() => window.pagesPut.length);
      // A second run puts its pages too, and ends as the first did.
      await frame.waitForFunction((n) => window.pagesPut.length > n && document.getElementById('screen').dataset.ended === 'true', firstRun, { timeout: 10_000 });
      const last = await lastPages(frame, 4);
      assert.deepEqual(last, digestsOf(await nativeFrames(sessionCodes())));
    } finally {
      await context.close();
    }
  });

  // A fresh run there would wait for keys that the visitor may not give:
  // a picture that nothing moves and nothing ends.
  test('read-only, Start again plays the session again to its end', async () => {
    const session = /const session = '([^']+)'/.exec(hostPage)[1];
    const { context, frame } = await framed(`pace=instant&then=end${session}`);
    try {
      await frame.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true', null, { timeout: 10_000 });
      assert.match(await frame.textContent('#message'), /Start again plays the session again/);
      const firstRun = await frame.evaluate(() => window.pagesPut.length);
      if (!(await frame.isVisible('#restart'))) await frame.click('#menu-toggle');
      await frame.click('#restart');
      await frame.waitForFunction((n) => window.pagesPut.length > n && document.getElementById('screen').dataset.ended === 'true', firstRun, { timeout: 10_000 });
      assert.deepEqual(await lastPages(frame, 4), digestsOf(await nativeFrames(sessionCodes())));
    } finally {
      await context.close();
    }
  });
});
