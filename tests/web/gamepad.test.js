// What the page reads of a gamepad (web/gamepad.js): the buttons of the
// standard layout that armsim uses, the left stick past half its travel and
// held until back within three eighths of it as in the window, and nothing
// of a pad whose layout is unknown; presses told from holds, and an
// unplugged pad letting go.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { siteModule } from './support/site.js';

const { PadButton, PadReader, readPad, stickSide } = await siteModule('gamepad.js');

// A pad as navigator.getGamepads() gives it: `pressed` the indices held.
function pad({ index = 0, pressed = [], x = 0, mapping = 'standard', connected = true, buttons = 17 } = {}) {
  return {
    index,
    mapping,
    connected,
    buttons: Array.from({ length: buttons }, (_, i) => ({ pressed: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 })),
    axes: [x, 0, 0, 0],
  };
}

const held = (options) => [...readPad(pad(options)).held].sort((a, b) => a - b);

describe('the buttons held', () => {
  test('each button of the standard layout that armsim uses, by where it sits', () => {
    const cases = [
      [0, PadButton.South], [1, PadButton.East], [2, PadButton.West], [3, PadButton.North],
      [4, PadButton.LeftShoulder], [5, PadButton.RightShoulder],
      [8, PadButton.Back], [9, PadButton.Start],
      [14, PadButton.Left], [15, PadButton.Right],
    ];
    for (const [index, button] of cases) assert.deepEqual(held({ pressed: [index] }), [button], `button ${index}`);
    assert.deepEqual(held({ pressed: cases.map(([index]) => index) }), [...Array(10).keys()]);
  });

  test('the buttons that map to nothing are ignored', () => {
    // Triggers, the sticks' presses, the D-pad's up and down, Home, and
    // buttons past the standard seventeen.
    assert.deepEqual(held({ pressed: [6, 7, 10, 11, 12, 13, 16, 17, 20], buttons: 24 }), []);
  });

  test('the left stick turns from half its travel on', () => {
    const cases = [
      [0, []], [0.49, []], [-0.49, []], [0.375, []],
      [0.5, [PadButton.Right]], [1, [PadButton.Right]],
      [-0.5, [PadButton.Left]], [-1, [PadButton.Left]],
      [Number.NaN, []],
    ];
    for (const [x, buttons] of cases) assert.deepEqual(held({ x }), buttons, `x ${x}`);
    // The D-pad and the stick held the same way are one held button.
    assert.deepEqual(held({ x: 1, pressed: [15] }), [PadButton.Right]);
  });

  test('a stick that holds a side keeps it until back within three eighths of its travel', () => {
    // [x, the side held before, the side held now]: the window's cases
    // (SDL's 16384 and 12288 of 32768 are a half and three eighths).
    const cases = [
      [0.45, 1, 1], [0.3751, 1, 1], [0.375, 1, 0], [0.2, 1, 0],
      [-0.45, -1, -1], [-0.375, -1, 0],
      [0.45, 0, 0], [-0.45, 0, 0],
      // Thrown across: the other side at once, past half its travel.
      [-0.6, 1, -1], [-0.4, 1, 0], [0.6, -1, 1],
      [Number.NaN, 1, 0],
    ];
    for (const [x, before, side] of cases) assert.equal(stickSide(x, before), side, `x ${x} after ${before}`);
  });

  test('a pad of unknown layout, a pad gone, or one with too few buttons does nothing harmful', () => {
    assert.deepEqual(held({ mapping: '', pressed: [0, 8, 9, 14], x: -1 }), [], 'unknown layout');
    assert.deepEqual(held({ connected: false, pressed: [0] }), [], 'disconnected');
    assert.deepEqual(held({ pressed: [0, 1], buttons: 2 }), [PadButton.South, PadButton.East], 'two buttons only');
    assert.deepEqual([...readPad(null).held], []);
    assert.deepEqual([...readPad({ index: 0, mapping: 'standard', connected: true }).held], [], 'no buttons, no axes');
  });
});

describe('the reader', () => {
  test('tells presses and releases, and nothing while a button is held', () => {
    const reader = new PadReader();
    assert.deepEqual(reader.read([pad({ pressed: [0] })]), [{ pad: 0, button: PadButton.South, down: true }]);
    assert.deepEqual(reader.read([pad({ pressed: [0] })]), []);
    assert.deepEqual(reader.read([pad({ pressed: [0, 15] })]), [{ pad: 0, button: PadButton.Right, down: true }]);
    assert.deepEqual(reader.read([pad({ pressed: [15] })]), [{ pad: 0, button: PadButton.South, down: false }]);
    // The stick takes over from the D-pad: still held, no new press.
    assert.deepEqual(reader.read([pad({ x: 0.9 })]), []);
    assert.deepEqual(reader.read([pad()]), [{ pad: 0, button: PadButton.Right, down: false }]);
  });

  test('holds a stick\'s turn until it is back near the middle, without chattering', () => {
    const reader = new PadReader();
    const read = (x) => reader.read([pad({ x })]);
    assert.deepEqual(read(0.55), [{ pad: 0, button: PadButton.Right, down: true }]);
    // Resting near half its travel: no release and no new press.
    for (const x of [0.45, 0.52, 0.4, 0.49]) assert.deepEqual(read(x), [], `x ${x}`);
    assert.deepEqual(read(0.3), [{ pad: 0, button: PadButton.Right, down: false }]);
    assert.deepEqual(read(0.45), [], 'not yet pressed again');
  });

  test('keeps each pad apart, and lets go of what a pad unplugged held', () => {
    const reader = new PadReader();
    reader.read([pad({ index: 0, pressed: [14] }), pad({ index: 1, pressed: [14] })]);
    assert.deepEqual(reader.read([null, pad({ index: 1, pressed: [14] })]), [{ pad: 0, button: PadButton.Left, down: false }]);
    assert.deepEqual(reader.read([]), [{ pad: 1, button: PadButton.Left, down: false }]);
    // Plugged in again with the button held: a press.
    assert.deepEqual(reader.read([pad({ index: 0, pressed: [14] })]), [{ pad: 0, button: PadButton.Left, down: true }]);
  });
});
