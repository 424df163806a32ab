// What the page makes of keydown events: the codes of the keyboard table, and
// which browser actions are kept from the browser.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { siteModule } from './support/site.js';

const { decodeKey } = await siteModule('keys.js');

function press(key, code, modifiers = {}) {
  return {
    key,
    code,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    isComposing: false,
    altGraph: false,
    ...modifiers,
  };
}

const ctrl = { ctrlKey: true };
const alt = { altKey: true };

test('every key of the keyboard table gives its codes, and its browser action is prevented', () => {
  const cases = [
    ['Enter', 'Enter', [13]],
    ['Enter', 'NumpadEnter', [13]],
    ['Backspace', 'Backspace', [8]],
    ['Tab', 'Tab', [9]],
    ['Escape', 'Escape', [27]],
    [' ', 'Space', [32]],
    ['1', 'Digit1', [49]],
    ['3', 'Numpad3', [51]],
    ['a', 'KeyA', [97]],
    ['A', 'KeyA', [65]],
    ['~', 'Backquote', [126]],
    ['/', 'Slash', [47]],
    ['F1', 'F1', [0, 59]],
    ['F5', 'F5', [0, 63]],
    ['F10', 'F10', [0, 68]],
    ['F11', 'F11', [0, 133]],
    ['F12', 'F12', [0, 134]],
    ['Home', 'Home', [0, 71]],
    ['ArrowUp', 'ArrowUp', [0, 72]],
    ['PageUp', 'PageUp', [0, 73]],
    ['ArrowLeft', 'ArrowLeft', [0, 75]],
    ['ArrowRight', 'ArrowRight', [0, 77]],
    ['End', 'End', [0, 79]],
    ['ArrowDown', 'ArrowDown', [0, 80]],
    ['PageDown', 'PageDown', [0, 81]],
    ['Insert', 'Insert', [0, 82]],
    ['Delete', 'Delete', [0, 83]],
    // The keypad with Num Lock off names the keys it stands for.
    ['ArrowLeft', 'Numpad4', [0, 75]],
    ['PageDown', 'Numpad3', [0, 81]],
  ];
  for (const [key, code, codes] of cases) {
    assert.deepEqual(decodeKey(press(key, code)), { codes, handled: true }, `${key} (${code})`);
  }
});

test('Shift changes the character, not the key', () => {
  const shift = { shiftKey: true };
  assert.deepEqual(decodeKey(press('ArrowRight', 'ArrowRight', shift)).codes, [0, 77]);
  assert.deepEqual(decodeKey(press('Tab', 'Tab', shift)).codes, [9]);
  assert.deepEqual(decodeKey(press('!', 'Digit1', shift)).codes, [33]);
});

test('shortcuts with Ctrl or Alt stay the browser\'s; Ctrl with a letter still gives 1 to 26', () => {
  const cases = [
    ['Ctrl+A', press('a', 'KeyA', ctrl), [1]],
    ['Ctrl+Shift+Z', press('Z', 'KeyZ', { ...ctrl, shiftKey: true }), [26]],
    ['Ctrl+R', press('r', 'KeyR', ctrl), [18]],
    // The letter as the layout has it: AZERTY's Q is where QWERTY has A.
    ['Ctrl+Q on AZERTY', press('q', 'KeyA', ctrl), [17]],
    // A layout without Latin letters: the key's place.
    ['Ctrl+C on a Russian layout', press('с', 'KeyC', ctrl), [3]],
    ['Ctrl+ArrowRight', press('ArrowRight', 'ArrowRight', ctrl), []],
    ['Ctrl+PageDown', press('PageDown', 'PageDown', ctrl), []],
    ['Ctrl+Home', press('Home', 'Home', ctrl), []],
    ['Ctrl+1', press('1', 'Digit1', ctrl), []],
    ['Alt+ArrowLeft', press('ArrowLeft', 'ArrowLeft', alt), []],
    ['Alt+F4', press('F4', 'F4', alt), []],
    ['Alt+D', press('d', 'KeyD', alt), []],
    ['Ctrl+Alt+T', press('t', 'KeyT', { ...ctrl, ...alt }), []],
  ];
  for (const [name, event, codes] of cases) {
    assert.deepEqual(decodeKey(event), { codes, handled: false }, name);
  }
});

test('AltGr types text even where it comes as Ctrl and Alt', () => {
  assert.deepEqual(decodeKey(press('@', 'KeyQ', { ...ctrl, ...alt, altGraph: true })), { codes: [64], handled: true });
  assert.deepEqual(decodeKey(press('{', 'Digit7', { altGraph: true })), { codes: [123], handled: true });
});

test('keys without a code give nothing and keep their browser action', () => {
  const cases = [
    press('Shift', 'ShiftLeft'),
    press('Control', 'ControlLeft', ctrl),
    press('CapsLock', 'CapsLock'),
    press('Dead', 'BracketLeft'),
    press('é', 'Digit2'),
    press('€', 'KeyE', { altGraph: true }),
    press('Clear', 'Numpad5'),
    press('PrintScreen', 'PrintScreen'),
    press('ContextMenu', 'ContextMenu'),
    press('Unidentified', ''),
    // Typing into an input method, and the Command key's shortcuts.
    press('a', 'KeyA', { isComposing: true }),
    press('r', 'KeyR', { metaKey: true }),
    press('ArrowLeft', 'ArrowLeft', { metaKey: true }),
  ];
  for (const event of cases) {
    assert.deepEqual(decodeKey(event), { codes: [], handled: false }, `${event.key} (${event.code})`);
  }
});
