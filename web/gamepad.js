// Gamepads through the Gamepad API, read once a frame while any is there.
// The page only finds what is pressed and let go and hands the program
// neutral buttons (padEntry + the button's number in the key queue); the
// program maps them to keys, with the same mapping as in the window. The
// buttons, the standard layout's indices of them and the stick's thresholds
// are the program's (tables.js).
//
// Only pads that the browser maps to the standard layout are read: the
// buttons of any other mean nothing known, so they do nothing. Of a standard
// pad only the buttons of standardPadButtons count; the rest (the sticks'
// presses, the triggers, the right stick, Home) map to nothing.

import { padButtons, standardPadButtons, stickPress, stickRelease } from './tables.js';

// The program's neutral buttons, by name.
export const PadButton = padButtons;

// Where the left stick holds at `x` (of its travel, -1 to 1), having held
// at `before`: -1 left, 1 right, 0 neither. It takes a side once pushed
// stickPress far, and keeps it until back within stickRelease, so that a
// stick resting near the line does not chatter: as in the window.
export function stickSide(x, before) {
  if (before !== 0 && x * before > stickRelease) return before;
  if (x >= stickPress) return 1;
  if (x <= -stickPress) return -1;
  return 0;
}

// What `pad` (a Gamepad, or anything of its shape) holds, its stick having
// held at `stickBefore`: { held, stick }, the set of neutral buttons held
// and the stick's side now.
export function readPad(pad, stickBefore = 0) {
  const held = new Set();
  if (!pad || !pad.connected || pad.mapping !== 'standard') return { held, stick: 0 };
  for (const [index, button] of standardPadButtons) {
    if (pad.buttons?.[index]?.pressed === true) held.add(button);
  }
  const stick = stickSide(Number(pad.axes?.[0]), stickBefore);
  if (stick < 0) held.add(PadButton.Left);
  else if (stick > 0) held.add(PadButton.Right);
  return { held, stick };
}

// Whether a held button repeats as a held key does: only the turns.
export function repeats(button) {
  return button === PadButton.Left || button === PadButton.Right;
}

// Remembers what each pad held at the last reading, and where its stick
// was, to tell presses from holds. A pad unplugged lets go of all it held.
export class PadReader {
  #held = new Map();
  #sticks = new Map();

  // `pads` is what navigator.getGamepads() returns. Returns the changes
  // since the last reading: { pad, button, down }, the pad by its index.
  read(pads) {
    const changes = [];
    const now = new Map();
    const sticks = new Map();
    for (const pad of Array.from(pads ?? [])) {
      if (!pad || !Number.isInteger(pad.index)) continue;
      const { held, stick } = readPad(pad, this.#sticks.get(pad.index) ?? 0);
      now.set(pad.index, held);
      sticks.set(pad.index, stick);
    }
    for (const [index, before] of this.#held) {
      const after = now.get(index) ?? new Set();
      for (const button of before) if (!after.has(button)) changes.push({ pad: index, button, down: false });
    }
    for (const [index, after] of now) {
      const before = this.#held.get(index) ?? new Set();
      for (const button of after) if (!before.has(button)) changes.push({ pad: index, button, down: true });
    }
    this.#held = now;
    this.#sticks = sticks;
    return changes;
  }
}

// The pads the browser has: none where it will not tell (no Gamepad API, or
// a permissions policy that forbids it).
function gamepads() {
  try {
    return Array.from(navigator.getGamepads?.() ?? []);
  } catch {
    return [];
  }
}

// Calls `changed` with each press and release, read at every frame of the
// display while a pad is connected; a browser shows a pad to the page once
// one of its buttons is pressed. `first`: the pads as read before (what
// getGamepads() returned when the pad was shown, while this module was
// being fetched), so that the press that showed it counts even if it was
// let go of meanwhile. Returns { stop() }.
export function watchPads(changed, first = null) {
  const reader = new PadReader();
  let polling = false;
  let stopped = false;
  if (first) for (const change of reader.read(first)) changed(change);
  function poll() {
    const pads = gamepads();
    for (const change of reader.read(pads)) changed(change);
    polling = !stopped && pads.some((pad) => pad?.connected);
    if (polling) requestAnimationFrame(poll);
  }
  function start() {
    if (polling || stopped) return;
    polling = true;
    requestAnimationFrame(poll);
  }
  addEventListener('gamepadconnected', start);
  // One more reading lets go of what the pad unplugged held.
  addEventListener('gamepaddisconnected', start);
  start();
  return { stop() { stopped = true; } };
}
