// The live region's words (web/announce.js) on node's mocked clock: what
// changed, said at once after a quiet spell, then at most once an interval
// with the last state winning; nothing while nothing changes.

import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, mock, test } from 'node:test';

import { siteModule } from './support/site.js';

const { Announcer, announceIntervalMs } = await siteModule('announce.js');

beforeEach(() => mock.timers.enable({ apis: ['setTimeout'] }));
afterEach(() => mock.timers.reset());

const pose = (joint, angle, clamp = 'closed') => [`joint ${joint} selected`, 'joint 1 at -90 degrees', `joint 3 at ${angle} degrees`, `clamp ${clamp}`];

// Runs `steps` against an announcer: ['facts', lines], ['event', text] or
// ['wait', ms]; returns what it said, each with its time.
function run(steps) {
  const said = [];
  let now = 0;
  const announcer = new Announcer((text) => said.push([now, text]));
  for (const [what, value] of steps) {
    if (what === 'wait') {
      for (let ms = 0; ms < value; ms++) {
        now++;
        mock.timers.tick(1);
      }
    } else {
      announcer[what](value);
    }
  }
  return said;
}

describe('the announcements', () => {
  const cases = [
    {
      what: 'the start is not announced: the text alternative says it',
      steps: [['facts', pose(3, -90)], ['wait', 2000]],
      said: [],
    },
    {
      what: 'a change is said at once, in words, and only what changed',
      steps: [['facts', pose(3, -90)], ['facts', pose(3, -88)]],
      said: [[0, 'joint 3 at -88 degrees.']],
    },
    {
      what: 'several facts that changed together are said together',
      steps: [['facts', pose(3, -90)], ['facts', pose(2, -88, 'open')]],
      said: [[0, 'joint 2 selected, joint 3 at -88 degrees, clamp open.']],
    },
    {
      what: 'the same facts again say nothing',
      steps: [['facts', pose(3, -90)], ['facts', pose(3, -90)], ['wait', 1000], ['facts', pose(3, -90)]],
      said: [],
    },
    {
      what: 'a burst within the interval: the first at once, then the last state at the interval\'s end',
      steps: [
        ['facts', pose(3, -90)], ['facts', pose(3, -88)], ['wait', 100], ['facts', pose(3, -86)],
        ['wait', 100], ['facts', pose(3, -84)], ['wait', 1000],
      ],
      said: [[0, 'joint 3 at -88 degrees.'], [announceIntervalMs, 'joint 3 at -84 degrees.']],
    },
    {
      what: 'a burst that comes back to what was said says nothing more',
      steps: [['facts', pose(3, -90)], ['facts', pose(3, -88)], ['facts', pose(3, -86)], ['facts', pose(3, -88)], ['wait', 1000]],
      said: [[0, 'joint 3 at -88 degrees.']],
    },
    {
      what: 'after a quiet interval, the next change is said at once again',
      steps: [['facts', pose(3, -90)], ['facts', pose(3, -88)], ['wait', 700], ['facts', pose(1, -88)]],
      said: [[0, 'joint 3 at -88 degrees.'], [700, 'joint 1 selected.']],
    },
    {
      what: 'an event is said after the facts that changed with it',
      steps: [['facts', pose(3, -90)], ['facts', pose(3, -88)], ['event', 'armsim has ended.'], ['wait', 1000]],
      said: [[0, 'joint 3 at -88 degrees.'], [announceIntervalMs, 'armsim has ended.']],
    },
    {
      what: 'events and the facts between them, within the interval, in the order they came: the end, then a fresh start',
      steps: [
        ['facts', pose(3, -90)], ['facts', pose(3, -88)], ['event', 'armsim has ended.'],
        ['facts', pose(3, -90)], ['event', 'armsim has started afresh.'], ['wait', 1000],
      ],
      said: [[0, 'joint 3 at -88 degrees.'], [announceIntervalMs, 'armsim has ended. joint 3 at -90 degrees. armsim has started afresh.']],
    },
    {
      what: 'an event, then facts that changed after it',
      steps: [['facts', pose(3, -90)], ['facts', pose(3, -88)], ['event', 'Playing today.keys.'], ['facts', pose(2, -88)], ['wait', 1000]],
      said: [[0, 'joint 3 at -88 degrees.'], [announceIntervalMs, 'Playing today.keys. joint 2 selected.']],
    },
    {
      what: 'an event alone, before any facts',
      steps: [['event', 'The picture is saved as armsim.png.']],
      said: [[0, 'The picture is saved as armsim.png.']],
    },
  ];
  for (const { what, steps, said } of cases) {
    test(what, () => assert.deepEqual(run(steps), said));
  }

  test('a key held for three seconds, repeating every 33 ms: never more often than the interval, and the last state said last', () => {
    const steps = [['facts', pose(3, -90)]];
    let angle = -90;
    for (let ms = 0; ms < 3000; ms += 33) {
      angle += 2;
      steps.push(['facts', pose(3, angle)], ['wait', 33]);
    }
    steps.push(['wait', 1000]);
    const said = run(steps);
    for (let i = 1; i < said.length; i++) {
      assert.ok(said[i][0] - said[i - 1][0] >= announceIntervalMs, `${said[i - 1][0]} ms, then ${said[i][0]} ms`);
    }
    assert.equal(said.at(-1)[1], `joint 3 at ${angle} degrees.`);
  });
});
