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

// The scan code that follows the 0 of an extended key. The keypad's keys with
// Num Lock off have these names too; with it on they type digits.
const scanCodes = new Map(Object.entries({
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  F11: 133, F12: 134,
  Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
  End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
}));

const controlCodes = new Map(Object.entries({ Enter: 13, Backspace: 8, Tab: 9, Escape: 27 }));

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
    return { codes: [letter.charCodeAt(0) - 96], handled: false };
  }
  if (scanCodes.has(key)) return { codes: [0, scanCodes.get(key)], handled: true };
  if (controlCodes.has(key)) return { codes: [controlCodes.get(key)], handled: true };
  // Printable ASCII as itself; any other character has no code.
  if (key.length === 1 && key >= ' ' && key <= '~') return { codes: [key.charCodeAt(0)], handled: true };
  return nothing;
}
