// The page with a screen reader and the keyboard alone, in Debian's
// Chromium: axe-core finds no violation at desktop and phone sizes, with
// the help and the menu open and closed; the accessibility tree holds the
// picture as a named application described by the program's words for the
// pose, and a polite live region that says what the keys changed (the last
// state winning, nothing while nothing changes, the end); Tab reaches every
// control in order, each with a visible focus and a name, each working from
// the keyboard, and keys go to the program only while the picture or
// nothing has the focus.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { AxeBuilder } from '@axe-core/playwright';

import { entriesTaken, open, screenState, useSite } from './support/page.js';
import { siteModule } from './support/site.js';

const site = useSite();
const { announceIntervalMs } = await siteModule('announce.js');

const phone = { hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
const desktop = { viewport: { width: 1280, height: 800 } };
const portrait = { ...phone, viewport: { width: 390, height: 844 } };

function visit(options) {
  return open(site.browser, { url: site.server.url, ...options });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The facts of the pose at the start, as the program says them.
const start = ['joint 3 selected', 'joint 1 at -90 degrees', 'joint 2 at 90 degrees', 'joint 3 at -90 degrees', 'clamp closed'];

describe('axe-core', () => {
  const shapes = {
    'desktop (1280 x 800)': desktop,
    'a phone upright (390 x 844)': portrait,
    'a phone sideways (844 x 390)': { ...phone, viewport: { width: 844, height: 390 } },
    'a small phone (320 x 568)': { ...phone, viewport: { width: 320, height: 568 } },
  };
  const states = {
    'as it opens': async () => {},
    'with the help open': async (page) => {
      if (!(await page.isVisible('#help-open'))) await page.click('#menu-toggle');
      await page.click('#help-open');
    },
    'with the menu open, where the bar is folded': async (page) => {
      if (await page.isVisible('#menu-toggle')) await page.click('#menu-toggle');
    },
    'once armsim has ended': async (page) => {
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
    },
  };
  for (const [shape, options] of Object.entries(shapes)) {
    for (const [state, reach] of Object.entries(states)) {
      test(`${shape}, ${state}: no violation`, async () => {
        const { context, page, errors } = await visit(options);
        await reach(page);
        const results = await new AxeBuilder({ page }).analyze();
        const violations = results.violations.map((v) => `${v.id} (${v.help}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
        assert.deepEqual(violations, []);
        // It looked at the page: the rules on names and roles were run.
        const passed = results.passes.map((rule) => rule.id);
        for (const rule of ['button-name', 'aria-allowed-role', 'color-contrast']) assert.ok(passed.includes(rule), `${rule} passed`);
        assert.deepEqual(errors, []);
        await context.close();
      });
    }
  }
});

// The accessibility tree as a screen reader has it, through the DevTools
// protocol: the nodes that are not ignored, each { role, name,
// description, properties }.
async function tree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role?.value,
    name: node.name?.value ?? '',
    description: node.description?.value ?? '',
    properties: Object.fromEntries((node.properties ?? []).map((p) => [p.name, p.value.value])),
  }));
}

const announcements = (page) => page.evaluate(() => window.announcements);

// Waits until the live region has said nothing new for longer than its
// interval; resolves to everything it said.
async function quiet(page) {
  let last = -1;
  for (;;) {
    const said = await announcements(page);
    if (said.length === last) return said;
    last = said.length;
    await pause(800);
  }
}

describe('the accessibility tree', () => {
  test('holds the picture, described by the pose, and a polite live region that says what the keys changed', async () => {
    const { context, page, errors } = await visit(desktop);
    const application = async () => (await tree(page)).find((node) => node.role === 'application');
    const picture = await application();
    assert.match(picture.name, /^armsim's screen: a robot arm with three joints and a clamp/);
    const about = 'The title panel, "Zuvi\'s Robotic Arm Simulator", at the left; the arm on its stand in the work area; under them the control panel, a gauge for each joint and the clamp\'s status.';
    assert.equal(picture.description, `${about} ${start.join(' · ')}`, 'what the picture shows, the pose in the program\'s words');
    assert.equal(picture.properties.focusable, true);
    const region = (await tree(page)).find((node) => node.role === 'status');
    assert.equal(region.properties.live, 'polite');
    assert.deepEqual(await announcements(page), [], 'the start is the description\'s to say');

    // A selection: said at once, the region having been quiet.
    await page.keyboard.press('2');
    await page.waitForFunction(() => window.announcements.length > 0);
    assert.equal((await announcements(page))[0], 'joint 2 selected.');
    // Three turns and the clamp, faster than the region speaks: whatever
    // came together, the last words said of each fact are its last state,
    // and nothing is said of what did not change.
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'Space']) await page.keyboard.press(key);
    let said = await quiet(page);
    const lastOf = (subject) => said.flatMap((text) => text.replace(/\.$/, '').split(', ')).filter((fact) => fact.startsWith(subject)).at(-1);
    assert.equal(lastOf('joint 2 at'), 'joint 2 at 96 degrees');
    assert.equal(lastOf('clamp'), 'clamp open');
    for (const unchanged of ['joint 1 at', 'joint 3 at']) assert.equal(lastOf(unchanged), undefined, `${unchanged}: ${said}`);
    const now = ['joint 2 selected', 'joint 1 at -90 degrees', 'joint 2 at 96 degrees', 'joint 3 at -90 degrees', 'clamp open'];
    assert.equal((await application()).description, `${about} ${now.join(' · ')}`);
    const spoken = (await tree(page)).filter((node) => node.role === 'StaticText' && node.name === said.at(-1));
    assert.ok(spoken.length > 0, 'the live region\'s last words are in the tree');

    // Keys that change nothing say nothing: the joint selected already, a
    // key the program ignores, an extended key that only redraws.
    const frames = (await screenState(page)).frames;
    for (const key of ['2', 'x', 'ArrowUp']) await page.keyboard.press(key);
    await pause(800);
    assert.equal((await screenState(page)).frames, frames + 1, 'the program had them');
    assert.deepEqual(await quiet(page), said, 'nothing said');

    // A key held: its repeats are not read out one by one, and the angle
    // it stopped at is said last.
    await page.keyboard.press('1');
    await page.waitForFunction((n) => window.announcements.length > n, said.length);
    const before = (await announcements(page)).length;
    const repeats = 40;
    const startedAt = Date.now();
    for (let i = 0; i < repeats; i++) await page.keyboard.down('ArrowLeft');
    await page.keyboard.up('ArrowLeft');
    const heldMs = Date.now() - startedAt;
    said = await quiet(page);
    // One at the first repeat, one an interval at most while it lasted, and
    // the last state once it stopped.
    const held = said.slice(before);
    const most = Math.min(repeats - 1, 2 + Math.floor(heldMs / announceIntervalMs));
    assert.ok(held.length > 0 && held.length <= most, `${held.length} announcements for ${repeats} repeats in ${heldMs} ms: ${held}`);
    assert.equal(lastOf('joint 1 at'), 'joint 1 at -170 degrees');

    // The end, said.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.announcements.at(-1)?.startsWith('armsim has ended'));
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// Tabs from the start until the focus leaves the page or comes back round;
// each stop as its id (or its link's address), whether its focus shows,
// and its role and name in the accessibility tree.
async function tabStops(page, count) {
  const stops = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const focused = document.activeElement;
      if (!focused || focused === document.body) return null;
      const style = getComputedStyle(focused);
      return { id: focused.id || focused.className || focused.getAttribute('href'), outline: `${style.outlineStyle} ${style.outlineWidth}` };
    });
    if (stop === null) break;
    stop.aria = await page.locator(':focus').ariaSnapshot();
    stops.push(stop);
  }
  return stops;
}

function assertStops(stops, expected) {
  assert.deepEqual(stops.map((stop) => stop.id), expected);
  for (const stop of stops) {
    assert.equal(stop.outline, 'solid 3px', `${stop.id}: a focus that shows`);
    assert.match(stop.aria, /^- '?(application|button|link) "[^"]+"/, `${stop.id}: a role and a name`);
  }
}

describe('the keyboard alone', () => {
  test('desktop: Tab goes from the picture through the bar\'s buttons to the notices, each working from the keyboard', async () => {
    const { context, page, errors } = await visit(desktop);
    assertStops(await tabStops(page, 12), ['picture', 'help-open', 'save', 'share', 'save-gif', 'save-session', 'open', 'NOTICE.txt']);
    // The picture has the keys; a button with the focus has them itself.
    await page.focus('#picture');
    const { frames } = await screenState(page);
    await page.keyboard.press('ArrowRight');
    assert.equal((await screenState(page)).frames, frames + 1, 'the picture\'s key');
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Space');
    assert.equal((await screenState(page)).frames, frames + 1, 'Help\'s keys: none for the program');
    assert.ok(await page.isVisible('#help'), 'Space pressed Help');
    await page.keyboard.press('Escape');
    assert.ok(await page.isHidden('#help'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'help-open', 'the focus back where it was');
    // Save picture from the keyboard: it saves, says so, and keeps the
    // focus for the next Tab.
    await page.keyboard.press('Tab');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    assert.equal(await page.textContent('#message'), `The picture on view is saved as ${download.suggestedFilename()}.`);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'save');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('ArrowLeft');
    assert.equal((await screenState(page)).frames, frames + 2, 'back on the picture, the keys are the program\'s');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('phone: Tab goes through the touch controls and Menu, whose buttons follow it once opened; each control types its key from the keyboard', async () => {
    const { context, page, errors } = await visit(portrait);
    assertStops(await tabStops(page, 9), ['picture', 'joint1', 'joint2', 'joint3', 'left', 'leave', 'clamp', 'right', 'menu-toggle']);
    // Enter on Menu opens it with the focus on its first button; Tab goes
    // through the rest; Escape folds it, the focus back on Menu.
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('#menu-toggle', 'aria-expanded'), 'true');
    const stops = [await page.evaluate(() => document.activeElement.id)];
    for (let i = 0; i < 6; i++) {
      await page.keyboard.press('Tab');
      stops.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(stops, ['controls-toggle', 'help-open', 'save', 'share', 'save-gif', 'save-session', 'open']);
    await page.keyboard.press('Escape');
    assert.equal(await page.getAttribute('#menu-toggle', 'aria-expanded'), 'false');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'menu-toggle');
    // Each touch control, pressed from the keyboard, types its key; while a
    // control has the focus, the arrows are not the program's.
    const typed = [['.pad .joint1', 'Enter', [49]], ['.pad .clamp', 'Space', [32]], ['.pad .right', 'Enter', [0, 77]], ['.pad .joint1', 'ArrowRight', []]];
    for (const [control, key, codes] of typed) {
      await page.focus(control);
      const before = (await entriesTaken(page)).length;
      await page.keyboard.press(key);
      await pause(100);
      assert.deepEqual((await entriesTaken(page)).slice(before), codes, `${key} on ${control}`);
    }
    assert.ok(await page.isVisible('.pad .clamp'), 'the controls stay for the keyboard that uses them');
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Its name says what it does, so no pressed state may say the opposite
  // ("Show controls, pressed" while they are hidden).
  test('phone: Hide controls is named by what it does, with no pressed state', async () => {
    const { context, page, errors } = await visit(portrait);
    await page.focus('#menu-toggle');
    await page.keyboard.press('Enter');
    const said = [await page.locator('#controls-toggle').ariaSnapshot()];
    await page.focus('#controls-toggle');
    await page.keyboard.press('Enter');
    assert.ok(await page.isHidden('.pad .clamp'), 'the controls hidden');
    // Choosing it folded Menu.
    await page.focus('#menu-toggle');
    await page.keyboard.press('Enter');
    said.push(await page.locator('#controls-toggle').ariaSnapshot());
    assert.deepEqual(said, ['- button "Hide controls"', '- button "Show controls"']);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
