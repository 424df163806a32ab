// Held controls (web/repeat.js) on node's mocked clock: once at the press,
// again after the first delay, then at the steady rate, until let go; each
// hold its own.

import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, mock, test } from 'node:test';

import { siteModule } from './support/site.js';

const { Holds } = await siteModule('repeat.js');
const { repeatDelayMs } = await siteModule('tables.js');

beforeEach(() => mock.timers.enable({ apis: ['setTimeout', 'setInterval'] }));
afterEach(() => mock.timers.reset());

// The times, from the press, at which `sends` grew, over `ms`.
function sendTimes(sends, ms) {
  const times = [];
  let seen = sends.length;
  for (let t = 0; t <= ms; t++) {
    if (t > 0) mock.timers.tick(1);
    if (sends.length !== seen) times.push(t);
    seen = sends.length;
  }
  return times;
}

describe('a hold', () => {
  test('sends at the press, after the first delay, then at the steady rate', () => {
    const holds = new Holds();
    const sends = [];
    holds.press('finger', () => sends.push('right'), true);
    assert.equal(sends.length, 1, 'at once');
    // Half a second, then about 30 a second: the figures in docs/web.md.
    assert.deepEqual(sendTimes(sends, 700), [500, 533, 566, 599, 632, 665, 698]);
  });

  test('of a control that does not repeat sends once', () => {
    const holds = new Holds();
    const sends = [];
    holds.press('finger', () => sends.push('clamp'), false);
    mock.timers.tick(5000);
    assert.deepEqual(sends, ['clamp']);
    assert.equal(holds.repeating, 0);
  });

  test('let go before the first delay, or between two repeats, sends nothing more', () => {
    for (const after of [1, repeatDelayMs - 1, repeatDelayMs + 10]) {
      const holds = new Holds();
      const sends = [];
      holds.press('finger', () => sends.push(1), true);
      mock.timers.tick(after);
      const sent = sends.length;
      holds.release('finger');
      mock.timers.tick(5000);
      assert.equal(sends.length, sent, `let go after ${after} ms`);
    }
  });
});

describe('several holds', () => {
  test('each ends with its own release, whatever the others do', () => {
    const holds = new Holds();
    const sends = [];
    holds.press('left', () => sends.push('left'), true);
    mock.timers.tick(100);
    holds.press('right', () => sends.push('right'), true);
    holds.press('clamp', () => sends.push('clamp'), false);
    mock.timers.tick(repeatDelayMs);
    holds.release('left');
    sends.length = 0;
    mock.timers.tick(1000);
    assert.ok(sends.length >= 29 && sends.every((s) => s === 'right'), sends.join(' '));
    assert.equal(holds.repeating, 1);
  });

  test('a press of an id still held starts it afresh: never two repeats for one finger', () => {
    const holds = new Holds();
    const sends = [];
    holds.press('finger', () => sends.push(1), true);
    mock.timers.tick(repeatDelayMs + 1);
    holds.press('finger', () => sends.push(2), true);
    sends.length = 0;
    mock.timers.tick(repeatDelayMs - 1);
    assert.deepEqual(sends, [], 'the new press waits its own first delay');
    mock.timers.tick(1);
    assert.deepEqual(sends, [2]);
  });

  test('all end at once when the page loses the focus', () => {
    const holds = new Holds();
    const sends = [];
    for (const id of ['a', 'b', 'c']) holds.press(id, () => sends.push(id), true);
    mock.timers.tick(repeatDelayMs + 100);
    holds.releaseAll();
    const sent = sends.length;
    mock.timers.tick(5000);
    assert.equal(sends.length, sent);
    assert.equal(holds.repeating, 0);
  });
});
