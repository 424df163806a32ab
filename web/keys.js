// What the page makes of a key pressed while it has focus: the codes that the
// program reads, as the original keyboard service delivered them, and whether
// the browser's own action for the key is kept from it. A pure function of the
// keydown event's fields, so that it can be tested as a table (in node).
//
// Each key gives its codes once, on keydown (a held key repeats them with each
// repeated keydown); keyup and text input give none. Every key that reaches
// the program has its browser action (scrolling, moving the focus, finding)
// taken away, except under Ctrl or Alt: those shortcuts stay the browser's,
// and of them only Ctrl with a letter reaches the program, as 1 to 26.

import { controlCodes, keyCodes, scanCodes } from './tables.js';

// The scan code that follows the 0 of an extended key, and the control keys'
// codes, from the program's own table (tables.js). The keypad's keys with
// Num Lock off have these names too; with it on they type digits.
const scanCode = new Map(Object.entries(scanCodes));
const controlCode = new Map(Object.entries(controlCodes));

const nothing = Object.freeze({ codes: [], handled: false });

// The letter of a key with Ctrl: as the layout has it, or, where the layout
// has no Latin letter there, the key's place on a US keyboard.
function ctrlLetter(key, code) {
  if (/^[a-z]$/i.test(key)) return key.toLowerCase();
  const place = /^Key([A-Z])$/.exec(code || '');
  return place ? place[1].toLowerCase() : null;
}

// `event` has a KeyboardEvent's key, code, ctrlKey, altKey, metaKey and
// isComposing, and altGraph: whether getModifierState('AltGraph') holds.
// Returns { codes, handled }: the codes for the program, and whether the
// browser's action must be prevented.
export function decodeKey(event) {
  const { key, code, ctrlKey, altKey, metaKey, isComposing, altGraph } = event;
  if (isComposing || metaKey || typeof key !== 'string') return nothing;
  // AltGr types text; some systems report it as Ctrl and Alt together.
  const shortcut = (ctrlKey || altKey) && !altGraph;
  if (shortcut) {
    const letter = ctrlKey && !altKey ? ctrlLetter(key, code) : null;
    if (letter === null) return nothing;
    return { codes: [keyCodes.ctrlA + letter.charCodeAt(0) - 'a'.charCodeAt(0)], handled: false };
  }
  if (scanCode.has(key)) return { codes: [keyCodes.extended, scanCode.get(key)], handled: true };
  if (controlCode.has(key)) return { codes: [controlCode.get(key)], handled: true };
  // Printable ASCII as itself; any other character has no code.
  if (key.length === 1 && key >= ' ' && key <= '~') return { codes: [key.charCodeAt(0)], handled: true };
  return nothing;
}
