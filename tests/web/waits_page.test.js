// Every place where the program waits for a key still waits in the page,
// and goes on with the right key once it comes. In the browser build only
// the functions on the stack at such a wait are rewritten by ASYNCIFY
// (web/CMakeLists.txt lists them); one missing from the list breaks that
// wait: the run stops there, or aborts, or takes a key it should not. Each
// case runs the program in a run of its own in the page (program.js, as
// page.js does), holds it at its wait, and checks that the browser goes on
// meanwhile and that every frame is the native armsim's for the same codes.
// Needs build/ (native) and build-web/.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { nativeFrames } from './support/native.js';
import { digestsOf, open, useSite } from './support/page.js';

const site = useSite();

const sessionText = (lines) => `armsim-session 1\n${lines.map(([ms, code]) => `${ms} ${code}\n`).join('')}end\n`;

// Each case: how the run starts (`play`: a session file's keys, played at
// their pace, then the keyboard), then `steps`: codes pushed as typed, each
// after the run has been left alone for a while, with the frames expected
// by then. `codes`: every code the program gets, played or typed, in order,
// for the native armsim. `notBefore`: frame n is not shown before t ms after
// the run started (a played key never comes early).
const cases = [
  {
    name: 'kbhit in the event loop, nothing typed',
    steps: [{ push: [], frames: 1 }, { push: [32], frames: 2 }],
    codes: [32],
  },
  {
    name: 'getch in Modify, waiting for the scan code after a lone 0',
    steps: [{ push: [0], frames: 1 }, { push: [77], frames: 2 }, { push: [0], frames: 2 }, { push: [75], frames: 3 }],
    codes: [0, 77, 0, 75],
  },
  {
    name: 'a played session waiting for its keys\' times, Modify among them',
    play: [[0, 32], [300, 0], [700, 77]],
    steps: [{ push: [], frames: 3, settle: 1000 }, { push: [32], frames: 4 }],
    codes: [32, 0, 77, 32],
    notBefore: { 3: 650 },
  },
  {
    name: 'a played session that ends after a lone 0: Modify waits on the keyboard',
    play: [[0, 49], [100, 0]],
    steps: [{ push: [], frames: 1, settle: 400 }, { push: [75], frames: 2 }, { push: [0, 77], frames: 3 }],
    codes: [49, 0, 75, 0, 77],
  },
  {
    name: 'typing while a session plays: dropped, and the played keys wait for their times',
    play: [[0, 50], [400, 32]],
    steps: [{ push: [0, 77, 32], frames: 1, settle: 100 }, { push: [], frames: 2, settle: 600 }, { push: [0, 77], frames: 3 }],
    codes: [50, 32, 0, 77],
    notBefore: { 2: 350 },
  },
];

// In the page: starts a run as the case says, goes through its steps, and
// returns the digest and time of every frame it showed, what was shown at
// each step, and whether it ended on Escape afterwards.
async function runCase(page, { play, steps }) {
  return page.evaluate(async ({ play, steps }) => {
    const { Program } = await import('./program.js');
    const shown = [];
    let start = 0;
    const run = await Program.load({
      show: (program, rgba, indices, palette, frame) => {
        if (frame > 0) shown.push({ frame, digest: window.digestPixels(rgba), ms: performance.now() - start });
      },
    });
    const turn = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    start = performance.now();
    run.run(play ? { play: new TextEncoder().encode(play), speed: 1, thenKeyboard: true } : {});
    const seen = [];
    for (const step of steps) {
      run.push(step.push);
      // The browser goes on while the program waits: these timers fire.
      let turns = 0;
      const until = performance.now() + (step.settle ?? 150);
      while (performance.now() < until) {
        await turn(10);
        turns++;
      }
      seen.push({ frames: shown.length, ended: run.ended, turns, errors: [...run.errors] });
    }
    await Promise.race([run.end(), turn(2000)]);
    return { shown, seen, ended: run.ended };
  }, { play: play ? sessionText(play) : null, steps });
}

describe('the waits of the program in the page', () => {
  for (const testCase of cases) {
    test(testCase.name, async () => {
      const { context, page, errors } = await open(site.browser, { url: site.server.url });
      try {
        const expected = digestsOf(await nativeFrames(testCase.codes));
        const { shown, seen, ended } = await runCase(page, testCase);
        testCase.steps.forEach((step, i) => {
          assert.equal(seen[i].frames, step.frames, `after step ${i + 1} (${JSON.stringify(step.push)})`);
          assert.equal(seen[i].ended, false, `ended at step ${i + 1}`);
          assert.ok(seen[i].turns >= 2, `the browser was held up at step ${i + 1}`);
          assert.deepEqual(seen[i].errors, []);
        });
        assert.deepEqual(shown.map((s) => s.digest), expected, 'the frames against the native armsim\'s');
        for (const [frame, ms] of Object.entries(testCase.notBefore ?? {})) {
          assert.ok(shown[frame - 1].ms >= ms, `frame ${frame} at ${shown[frame - 1].ms.toFixed(0)} ms, before ${ms} ms`);
        }
        assert.equal(ended, true, 'Escape ends the run at its wait');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});
