// Gamepads through the Gamepad API, read once a frame while any is there.
// The page only finds what is pressed and let go and hands the program
// neutral buttons (256 + the button's number in the key queue); the program
// maps them to keys, with the same mapping as in the window.
//
// Only pads that the browser maps to the standard layout are read: the
// buttons of any other mean nothing known, so they do nothing. Of a standard
// pad only the buttons below count; the rest (the sticks' presses, the
// triggers, the right stick, Home) map to nothing.

// The program's neutral buttons, by number.
export const PadButton = Object.freeze({
  South: 0, East: 1, West: 2, North: 3, LeftShoulder: 4, RightShoulder: 5,
  Back: 6, Start: 7, Left: 8, Right: 9,
});

// The standard layout's button indices.
const standard = [
  [0, PadButton.South], [1, PadButton.East], [2, PadButton.West], [3, PadButton.North],
  [4, PadButton.LeftShoulder], [5, PadButton.RightShoulder],
  [8, PadButton.Back], [9, PadButton.Start],
  [14, PadButton.Left], [15, PadButton.Right],
];

// How far the left stick leans, of its whole travel, before it turns.
export const deadZone = 0.5;

// The neutral buttons held on `pad` (a Gamepad, or anything of its shape).
export function heldButtons(pad) {
  const held = new Set();
  if (!pad || !pad.connected || pad.mapping !== 'standard') return held;
  for (const [index, button] of standard) {
    if (pad.buttons?.[index]?.pressed === true) held.add(button);
  }
  const x = Number(pad.axes?.[0]);
  if (x < -deadZone) held.add(PadButton.Left);
  else if (x > deadZone) held.add(PadButton.Right);
  return held;
}

// Whether a held button repeats as a held key does: only the turns.
export function repeats(button) {
  return button === PadButton.Left || button === PadButton.Right;
}

// Remembers what each pad held at the last reading, to tell presses from
// holds. A pad unplugged lets go of all it held.
export class PadReader {
  #held = new Map();

  // `pads` is what navigator.getGamepads() returns. Returns the changes
  // since the last reading: { pad, button, down }, the pad by its index.
  read(pads) {
    const changes = [];
    const now = new Map();
    for (const pad of Array.from(pads ?? [])) {
      if (pad && Number.isInteger(pad.index)) now.set(pad.index, heldButtons(pad));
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
// one of its buttons is pressed. Returns { stop() }.
export function watchPads(changed) {
  const reader = new PadReader();
  let polling = false;
  let stopped = false;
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
