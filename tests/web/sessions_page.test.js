// Sessions in the page, in Debian's Chromium: the share link (the session so
// far in the URL's fragment, played when opened, then the keys are the
// visitor's), a link that cannot be played, Save GIF (the native build's
// GIF of the same session file, byte for byte) and Open session (a session
// file played in a fresh run). Needs build/ (native) and build-web/.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { deflateRawSync, inflateRawSync } from 'node:zlib';

import { nativeFrames, nativeGif, nativeSession, nativeSessionOf } from './support/native.js';
import { digestsOf, open, pagesPut, screenState, useSite } from './support/page.js';

const site = useSite();

const clipboard = ['clipboard-read', 'clipboard-write'];

// A session as keys pressed (Playwright's names) and the codes that the
// program gets of each; `redraws`: the key draws a frame.
const key = (press, codes, redraws) => ({ press, codes, redraws });
const Right = key('ArrowRight', [0, 77], true);
const Left = key('ArrowLeft', [0, 75], true);
const Space = key('Space', [32], true);
const joint = (n) => key(String(n), [48 + n], false);
const session = [joint(1), Left, Left, Left, Space, joint(2), Right, Right, key('x', [120], false), joint(3), key('ArrowUp', [0, 72], true)];
const codesOf = (steps) => steps.flatMap((step) => step.codes);

// The session file's text in a share link.
function textOfLink(url) {
  const { hash } = new URL(url);
  assert.match(hash, /^#keys=[A-Za-z0-9_-]+$/);
  return inflateRawSync(Buffer.from(hash.slice('#keys='.length), 'base64url')).toString('latin1');
}

// A session file's keys: { ms, code } each.
function keysOf(text) {
  assert.match(text, /^armsim-session 1\n/);
  assert.match(text, /\nend\n$/);
  return text.split('\n').filter((line) => /^\d+ \d+$/.test(line)).map((line) => {
    const [ms, code] = line.split(' ').map(Number);
    return { ms, code };
  });
}

const sessionText = (lines) => `armsim-session 1\n${lines.map(([ms, code]) => `${ms} ${code}\n`).join('')}end\n`;

function visit(url, options = {}) {
  return open(site.browser, { url, ...options });
}

const frames = (page) => page.evaluate(() => Number(document.getElementById('screen').dataset.frames));
const message = (page) => page.textContent('#message');
const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);

// Waits for the page to have shown `count` frames of its run.
function waitForFrames(page, count) {
  return page.waitForFunction((n) => Number(document.getElementById('screen').dataset.frames) === n, count);
}

// The last pages put on #screen are the frames of `expected`, in order.
async function assertFrames(page, expected, what) {
  await waitForFrames(page, expected.length);
  const put = await pagesPut(page);
  assert.deepEqual(put.slice(-expected.length), digestsOf(expected), what);
}

async function share(page) {
  await page.click('#share');
  await page.waitForFunction(() => /^The link|^The clipboard/.test(document.getElementById('message').textContent));
}

describe('a share link', () => {
  test('holds the session so far: opened, it plays every frame as the native armsim draws them, then the keys are the visitor\'s', async () => {
    const expected = await nativeFrames(codesOf(session));
    const sharer = await visit(site.server.url, { permissions: clipboard });
    for (const step of session) await sharer.page.keyboard.press(step.press);
    await share(sharer.page);
    assert.equal(await message(sharer.page), 'The link to the session so far is copied: whoever opens it sees the session played, then has the keys.');
    assert.equal(await focused(sharer.page), 'BODY', 'the button keeps no focus');
    const url = await sharer.page.evaluate(() => navigator.clipboard.readText());
    assert.ok(url.startsWith(`${site.server.url}#keys=`), url);
    const text = textOfLink(url);
    assert.ok(!text.includes('#'), 'no comments in the link');
    const keys = keysOf(text);
    assert.deepEqual(keys.map((k) => k.code), codesOf(session));

    const visitor = await visit(url, { permissions: clipboard });
    await assertFrames(visitor.page, expected, 'the frames of the link');
    // Said while it plays, and changed once it has played, with no key.
    const played = 'The session of the link has played; the keys are yours.';
    await visitor.page.waitForFunction((text) => document.getElementById('message').textContent === text, played);
    const said = await visitor.page.evaluate(() => window.messages);
    assert.deepEqual(said.slice(-2), ['Playing the session of the link at its pace; then the keys are yours.', played]);
    await visitor.page.keyboard.press('ArrowRight');
    assert.equal(await frames(visitor.page), expected.length + 1, 'the keyboard has taken over');
    assert.match(await message(visitor.page), /^joint 3 /, 'a key typed puts the program\'s words back');
    // The visitor's session: the link's keys at their times, then the
    // visitor's own.
    await share(visitor.page);
    const visitorKeys = keysOf(textOfLink(await visitor.page.evaluate(() => navigator.clipboard.readText())));
    assert.deepEqual(visitorKeys.slice(0, keys.length), keys);
    assert.deepEqual(visitorKeys.slice(keys.length).map((k) => k.code), [0, 77]);
    assert.ok(visitorKeys.at(-1).ms >= keys.at(-1).ms);
    assert.deepEqual([...sharer.errors, ...visitor.errors], []);
    await sharer.context.close();
    await visitor.context.close();
  });

  test('made once the session has ended leaves out the Escape that ended it', async () => {
    const { context, page } = await visit(site.server.url, { permissions: clipboard });
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
    await share(page);
    const text = textOfLink(await page.evaluate(() => navigator.clipboard.readText()));
    assert.deepEqual(keysOf(text).map((k) => k.code), [0, 77]);
    await context.close();
  });

  test('where the clipboard is refused, is in a field to copy, and the keys reach the program once it has gone', async () => {
    const { context, page } = await visit(site.server.url, {
      before: (c) => c.addInitScript(() => {
        navigator.clipboard.writeText = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
      }),
    });
    await page.keyboard.press('Space');
    await share(page);
    assert.match(await message(page), /^The clipboard is not to be had here: the link to the session so far is selected in the field, to copy\.$/);
    assert.ok(await page.isVisible('#link'));
    const url = await page.inputValue('#link');
    assert.deepEqual(keysOf(textOfLink(url)).map((k) => k.code), [32]);
    const field = await page.evaluate(() => [document.activeElement.id, document.activeElement.selectionStart, document.activeElement.selectionEnd]);
    assert.deepEqual(field, ['link', 0, url.length], 'selected, to copy');
    // The field has the keys while it has the focus; then the program.
    const before = await frames(page);
    await page.keyboard.press('ArrowLeft');
    assert.equal(await frames(page), before, 'the field\'s key');
    await page.click('#picture');
    assert.ok(await page.isHidden('#link'), 'gone once it loses the focus');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await frames(page), before + 1);
    await context.close();
  });
});

describe('a link that cannot be played', () => {
  // The fragment of `text`, its compressed bytes cut to `length` where given.
  const link = (text, length) => `#keys=${deflateRawSync(Buffer.from(text)).subarray(0, length).toString('base64url')}`;
  const cases = [
    { what: 'another fragment', hash: '#top', reason: 'its fragment #top is no #keys= fragment' },
    { what: 'no base64url', hash: '#keys=ab*cd', reason: 'its session is not written in base64url' },
    { what: 'no deflate data', hash: '#keys=AAAAAAAA', reason: 'its session is cut short or garbled' },
    { what: 'cut short', hash: link(sessionText([[0, 49], [10, 50]]), 12), reason: 'its session is cut short or garbled' },
    // 64 MiB and a byte of blank lines after the first: a few KB of link.
    { what: 'too large', hash: link(`armsim-session 1\n${'\n'.repeat(64 * 2 ** 20 - 16)}`), reason: 'its session is larger than 64 MiB' },
    { what: 'another version', hash: link('armsim-session 2\nend\n'), reason: 'line 1: a session file of version 2; this armsim reads version 1' },
    { what: 'times that go back', hash: link(sessionText([[0, 49], [5, 0], [3, 77]])), reason: 'line 4: the time goes back, to 3 ms after 5 ms' },
    { what: 'a code out of range', hash: link(sessionText([[0, 256]])), reason: 'line 2: a key code outside 0-255' },
    { what: 'no end line', hash: link('armsim-session 1\n0 49\n'), reason: 'line 3: cut short: the end line is missing' },
  ];
  let start;
  before(async () => { start = digestsOf(await nativeFrames([])); });

  for (const { what, hash, reason } of cases) {
    test(`${what}: says so in one sentence, and armsim starts as usual with nothing of it played`, async () => {
      const { context, page, errors } = await visit(site.server.url + hash);
      const said = `The link holds no session that armsim can play (${reason}), so armsim starts as usual.`;
      await page.waitForFunction((text) => document.getElementById('message').textContent === text, said);
      assert.deepEqual(await screenState(page), { frames: 1, digest: start[0] });
      assert.equal((await pagesPut(page)).at(-1), start[0]);
      await page.keyboard.press('ArrowRight');
      assert.equal(await frames(page), 2, 'the keys are the program\'s');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// The page's clock in the test's hands: performance.now, which the
// program's clock reads, says what the test last set.
function holdClock() {
  let now = 1000;
  performance.now = () => now;
  window.setClock = (ms) => { now = ms; };
}
const at = (page, ms) => page.evaluate((t) => window.setClock(t), ms);

// Types `typed` ([ms, step] each) at those times on the session's clock,
// whose 0 is 1000 on the page's; returns the session file's key lines.
async function typeAt(page, typed) {
  const lines = [];
  for (const [ms, step] of typed) {
    await at(page, 1000 + ms);
    await page.keyboard.press(step.press);
    lines.push(...step.codes.map((code) => [ms, code]));
  }
  return lines;
}

describe('Save GIF', () => {
  async function saveGif(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-gif')]);
    assert.match(download.suggestedFilename(), /^armsim-\d{8}-\d{6}\.gif$/);
    await page.waitForFunction(() => /^The session so far is saved as /.test(document.getElementById('message').textContent));
    assert.equal(await focused(page), 'BODY', 'the button keeps no focus');
    return readFile(await download.path());
  }

  async function assertSameGif(saved, lines, what) {
    const expected = await nativeGif(sessionText(lines));
    assert.equal(saved.length, expected.length, `${what}: the size`);
    const first = saved.findIndex((byte, i) => byte !== expected[i]);
    assert.equal(first, -1, `${what}: the bytes differ from byte ${first} on`);
  }

  test('is the GIF that the native armsim records of the same session, byte for byte, going on or ended', async () => {
    // The first frame comes at 1000 on the page's clock: the session's 0.
    const { context, page, errors } = await visit(site.server.url, { before: (c) => c.addInitScript(holdClock) });
    const lines = await typeAt(page, [[400, joint(1)], [650, Left], [900, Left], [1300, Space], [1310, joint(2)], [2000, Right]]);
    // Going on: ended with an Escape at the time of saving, so that the
    // last frame has its time on screen.
    await at(page, 1000 + 4500);
    await assertSameGif(await saveGif(page), [...lines, [4500, 27]], 'going on');
    // Ended: the session's own Escape ends it.
    await at(page, 1000 + 5000);
    await page.keyboard.press('Space');
    await at(page, 1000 + 6250);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
    await at(page, 1000 + 9000);
    await assertSameGif(await saveGif(page), [...lines, [5000, 32], [6250, 27]], 'ended');
    // Save picture says what it did, in place of the GIF's notice.
    const [picture] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(await message(page), `The picture on view is saved as ${picture.suggestedFilename()}.`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('Save session', () => {
  async function saveSession(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-session')]);
    assert.match(download.suggestedFilename(), /^armsim-\d{8}-\d{6}\.keys$/);
    const said = `The session so far is saved as ${download.suggestedFilename()}: Open session plays it, and so does armsim with ARMSIM_PLAY.`;
    await page.waitForFunction((text) => document.getElementById('message').textContent === text, said);
    return readFile(await download.path());
  }

  function assertSameBytes(saved, expected, what) {
    const first = saved.findIndex((byte, i) => byte !== expected[i]);
    assert.ok(saved.length === expected.length && first === -1, `${what}: ${saved.length} bytes, ${expected.length} expected, the first differing at ${first}:\n${saved}\n---\n${expected}`);
  }

  test('is the file that the native armsim records of the same keys at the same times, byte for byte, going on or ended', async () => {
    const { context, page, errors } = await visit(site.server.url, { before: (c) => c.addInitScript(holdClock) });
    const lines = await typeAt(page, [[400, joint(1)], [650, Left], [900, key('F1', [0, 59], true)], [1300, Space], [2000, key('x', [120], false)]]);
    // Going on: the file as it stands, with no Escape; the native file of
    // the same keys ended later with an Escape, but for that Escape.
    await at(page, 1000 + 4500);
    const native = (await nativeSessionOf(sessionText([...lines, [4500, 27]]))).toString('latin1');
    assert.match(native, /\n4500 27 {2}# Escape\nend\n$/);
    assertSameBytes(await saveSession(page), Buffer.from(native.replace(/4500 27 {2}# Escape\nend\n$/, 'end\n'), 'latin1'), 'going on');
    // Ended by Escape: the whole file.
    await at(page, 1000 + 6250);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
    await at(page, 1000 + 9000);
    assertSameBytes(await saveSession(page), await nativeSessionOf(sessionText([...lines, [6250, 27]])), 'ended');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('Open session', () => {
  let folder;
  before(async () => { folder = await mkdtemp(join(tmpdir(), 'armsim-sessions-')); });
  after(() => rm(folder, { recursive: true, force: true }));

  // Chooses the file `name` holding `text` through the button's file chooser.
  async function openFile(page, name, text) {
    const path = join(folder, name);
    await writeFile(path, text);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open')]);
    assert.equal(await focused(page), 'BODY', 'the button keeps no focus');
    await chooser.setFiles(path);
  }

  const played = [[0, 49], [40, 0], [40, 75], [80, 0], [80, 75], [120, 32], [300, 50], [320, 0], [320, 77]];

  test('plays the file from the start in a fresh run, frame for frame, then the keys are the user\'s, while running and after the end', async () => {
    const expected = await nativeFrames(played.map(([, code]) => code));
    const { context, page, errors } = await visit(site.server.url);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    for (const moment of ['while running', 'after the end']) {
      await openFile(page, 'played.keys', sessionText(played));
      await assertFrames(page, expected, `${moment}: the frames of the file`);
      const done = 'played.keys has played; the keys are yours.';
      await page.waitForFunction((text) => document.getElementById('message').textContent === text, done);
      assert.deepEqual((await page.evaluate(() => window.messages)).slice(-2), ['Playing played.keys at its pace; then the keys are yours.', done], moment);
      assert.ok(!/reload/i.test(await page.innerText('#bar')), `${moment}: nothing says to reload`);
      assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.ended), undefined, moment);
      await page.keyboard.press('Space');
      assert.equal(await frames(page), expected.length + 1, `${moment}: the keyboard has taken over`);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a file that the native armsim recorded, ended by its Escape, hands the keys over where the session stood', async () => {
    const typed = [49, 0, 77, 32, 50, 0, 75];
    const text = await nativeSession([...typed, 27]);
    const withoutNames = text.replace(/ *#.*$/gm, '');
    assert.deepEqual(keysOf(withoutNames).map((k) => k.code), [...typed, 27], 'the file ends with the Escape');
    const expected = await nativeFrames(typed);
    const { context, page, errors } = await visit(site.server.url);
    await openFile(page, 'recorded.keys', text);
    await assertFrames(page, expected, 'the frames of the file');
    await page.waitForFunction(() => document.getElementById('message').textContent === 'recorded.keys has played; the keys are yours.');
    await page.keyboard.press('ArrowRight');
    assert.equal(await frames(page), expected.length + 1, 'the keyboard has taken over');
    assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.ended), undefined);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a session that stops after the 0 of an extended key still ends for the next file opened', async () => {
    const expected = await nativeFrames([0, 77]);
    const { context, page, errors } = await visit(site.server.url);
    // Sessions with no time to them: played as soon as they start.
    await openFile(page, 'lone.keys', sessionText([[0, 0]]));
    await page.waitForFunction(() => document.getElementById('message').textContent === 'lone.keys has played; the keys are yours.');
    await openFile(page, 'right.keys', sessionText([[0, 0], [0, 77]]));
    await page.waitForFunction(() => document.getElementById('message').textContent === 'right.keys has played; the keys are yours.');
    await assertFrames(page, expected, 'the frames of the second file');
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Before the end the session on view goes on; after it, armsim stays
  // ended and says how to start again, and Start again does.
  const moments = [
    { moment: 'while running', end: false, then: 'so the session goes on.' },
    { moment: 'after the end', end: true, then: 'so armsim stays ended (Start again starts it afresh).' },
  ];
  for (const { moment, end, then } of moments) {
    test(`${moment}: a file that cannot be played is named, with its fault, and what happens instead`, async () => {
      const { context, page, errors } = await visit(site.server.url);
      await page.keyboard.press('ArrowLeft');
      if (end) {
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
      }
      const before = await screenState(page);
      await openFile(page, 'bad.keys', sessionText([[0, 49], [5, 0], [3, 77]]));
      const said = `bad.keys cannot be played (line 4: the time goes back, to 3 ms after 5 ms), ${then}`;
      await page.waitForFunction((text) => document.getElementById('message').textContent === text, said);
      assert.deepEqual(await screenState(page), before);
      if (end) {
        assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.ended), 'true');
        await page.click('#restart');
        await page.waitForFunction(() => document.getElementById('message').textContent === 'armsim has started afresh.');
        assert.equal((await screenState(page)).frames, 1);
        await page.keyboard.press('ArrowLeft');
        assert.equal(await frames(page), 2);
      } else {
        await page.keyboard.press('ArrowLeft');
        assert.equal(await frames(page), before.frames + 1);
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
