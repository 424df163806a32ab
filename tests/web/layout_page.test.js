// The page's layout at the phones' sizes, upright and sideways, with touch,
// and at desktop sizes: nothing lies over the picture, everything is in the
// window, every target of a touch screen is at least 48 x 48 CSS pixels
// (the bar's buttons under Menu too), and a notice of two lines or more
// leaves the picture as it was; once armsim has ended, Start again is in
// sight without Menu; the link's field, where the clipboard is refused, is
// in the window too.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { open, useSite } from './support/page.js';

const site = useSite();

const phone = { hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
const phones = [[390, 844], [375, 667], [360, 640], [320, 568]];
const sizes = [
  ...phones.map(([width, height]) => ({ name: `${width} x ${height}`, touch: true, width, height })),
  ...phones.map(([height, width]) => ({ name: `${width} x ${height}`, touch: true, width, height })),
  { name: '1280 x 800, no touch', touch: false, width: 1280, height: 800 },
  { name: '800 x 600, no touch', touch: false, width: 800, height: 600 },
  { name: '480 x 320, no touch', touch: false, width: 480, height: 320 },
];

// Every box that the page shows: the picture, the bar, and each button and
// field shown, by a name a failure can tell.
function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    const targets = [...document.querySelectorAll('button, input, a')]
      .filter((element) => element.checkVisibility())
      .map((element) => ({ name: element.id || element.className || element.textContent, ...box(element) }));
    return { picture: box(document.getElementById('picture')), bar: box(document.getElementById('bar')), targets };
  });
}

// What is on top at each point of a grid over the picture: nothing but the
// picture, or the ids and classes of what is over it.
function overPicture(page) {
  return page.evaluate(() => {
    const picture = document.getElementById('picture');
    const { x, y, width, height } = picture.getBoundingClientRect();
    const over = new Set();
    for (let i = 0; i <= 20; i++) {
      for (let j = 0; j <= 20; j++) {
        const top = document.elementFromPoint(x + 1 + ((width - 2) * i) / 20, y + 1 + ((height - 2) * j) / 20);
        if (top !== picture) over.add(top ? `${top.tagName} ${top.id} ${top.className}` : 'outside the window');
      }
    }
    return [...over];
  });
}

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const within = (box, width, height) => box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.5 && box.y + box.height <= height + 0.5;

describe('the layout', () => {
  for (const size of sizes) {
    test(`${size.name}: nothing over the picture, everything in the window, ${size.touch ? 'every target 48 x 48, ' : ''}a long notice moves nothing`, async () => {
      const { width, height } = size;
      const { context, page, errors } = await open(site.browser, {
        url: site.server.url,
        viewport: { width, height },
        ...(size.touch ? phone : {}),
      });
      const shown = await layout(page);
      const { picture } = shown;
      assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, `4:3: ${picture.width} x ${picture.height}`);
      assert.ok(picture.width >= Math.min(width, (height * 4) / 3) * 0.5, `the picture is ${picture.width} x ${picture.height}`);
      assert.ok(within(picture, width, height), `the picture in the window: ${JSON.stringify(picture)}`);
      assert.deepEqual(await overPicture(page), [], 'nothing over the picture');
      for (const target of shown.targets) {
        assert.ok(within(target, width, height), `${target.name} in the window`);
        assert.ok(!overlap(target, picture), `${target.name} over the picture`);
        if (size.touch) assert.ok(target.width >= 48 && target.height >= 48, `${target.name}: ${target.width} x ${target.height}`);
      }
      assert.ok(!overlap(shown.bar, picture), 'the bar over the picture');

      // The bar's buttons, where they are under Menu: open, each a target
      // of its own; then folded again, the picture whole.
      if (await page.isVisible('#menu-toggle')) {
        await page.click('#menu-toggle');
        const menu = (await layout(page)).targets.filter((target) => !shown.targets.some((before) => before.name === target.name));
        assert.ok(menu.some((target) => target.name === 'save-session'), `under Menu: ${menu.map((t) => t.name)}`);
        for (const target of menu) {
          assert.ok(within(target, width, height), `${target.name} in the window`);
          if (size.touch) assert.ok(target.width >= 48 && target.height >= 48, `${target.name}: ${target.width} x ${target.height}`);
        }
        await page.click('#menu-toggle');
        assert.deepEqual(await overPicture(page), [], 'nothing over the picture once folded');
      }

      // Notices of two lines and of many leave the picture where it was,
      // and so does the pose in words at its longest, every joint at a
      // limit.
      const longest = 'joint 3 selected · joint 1 at -190 degrees, its lower limit · joint 2 at 160 degrees, its upper limit · joint 3 at -160 degrees, its lower limit · clamp closed';
      const texts = [['message', 'A notice of many words. '.repeat(12)], ['message', 'A notice of many words. '.repeat(60)], ['pose', longest]];
      for (const [id, text] of texts) {
        await page.evaluate(([at, words]) => { document.getElementById(at).textContent = words; }, [id, text]);
        const after = await layout(page);
        assert.deepEqual(after.picture, picture, `#${id} of ${text.length} characters`);
        assert.ok(!overlap(after.bar, picture), `#${id} of ${text.length} characters: the bar over the picture`);
      }
      assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// The bar's words name Start again once armsim has ended: it is in sight
// without Menu, and it lies over nothing of the picture.
describe('once armsim has ended', () => {
  for (const size of sizes) {
    test(`${size.name}: Start again in sight, nothing over the picture`, async () => {
      const { width, height } = size;
      const { context, page, errors } = await open(site.browser, {
        url: site.server.url,
        viewport: { width, height },
        ...(size.touch ? phone : {}),
      });
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'true');
      assert.ok(await page.isVisible('#restart'), 'Start again not in sight');
      const shown = await layout(page);
      const restart = shown.targets.find((target) => target.name === 'restart');
      assert.ok(within(restart, width, height), `Start again in the window: ${JSON.stringify(restart)}`);
      assert.ok(!overlap(restart, shown.picture), 'Start again over the picture');
      if (size.touch) assert.ok(restart.width >= 48 && restart.height >= 48, `Start again: ${restart.width} x ${restart.height}`);
      assert.deepEqual(await overPicture(page), [], 'nothing over the picture');
      await page.click('#restart');
      await page.waitForFunction(() => document.getElementById('screen').dataset.ended === undefined);
      assert.ok(await page.isHidden('#restart'), 'Start again once started');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// Where the clipboard is refused, the link is in a field of the bar to be
// copied by hand: in the window, and over nothing of the picture, after keys
// from the keyboard (which put the touch controls aside) as after taps.
describe('the link\'s field', () => {
  const refuseClipboard = (context) => context.addInitScript(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
  });
  for (const size of sizes) {
    test(`${size.name}: in the window, over nothing of the picture`, async () => {
      const { width, height } = size;
      const { context, page, errors } = await open(site.browser, {
        url: site.server.url,
        viewport: { width, height },
        before: refuseClipboard,
        ...(size.touch ? phone : {}),
      });
      await page.keyboard.press('ArrowRight');
      if (!(await page.isVisible('#share'))) await page.click('#menu-toggle');
      await page.click('#share');
      await page.waitForFunction(() => /^The clipboard/.test(document.getElementById('message').textContent));
      const shown = await layout(page);
      const field = shown.targets.find((target) => target.name === 'link');
      assert.ok(field, 'the field is shown');
      assert.ok(within(field, width, height), `the field in the window: ${JSON.stringify(field)}`);
      assert.ok(!overlap(field, shown.picture), 'the field over the picture');
      assert.deepEqual(await overPicture(page), [], 'nothing over the picture');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
