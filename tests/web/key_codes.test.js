// The page's table of keys (tables.js, which the browser build writes from
// the program's C++ tables) against the native build's names of the codes
// (platform/keys/key_names.h, printed by tests/web/key_table.cpp), and the
// page's key decoder against both: every key a browser names that the
// table has gives the codes of the native table, and the page knows no
// extended key that the native table does not.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { nativeBuild } from './support/builds.js';
import { siteModule } from './support/site.js';

const run = promisify(execFile);
const { controlCodes, keyCodes, scanCodes } = await siteModule('tables.js');
const { keyNames } = await siteModule('key_names.js');
const { decodeKey } = await siteModule('keys.js');

function press(key) {
  return { key, code: '', ctrlKey: false, altKey: false, metaKey: false, isComposing: false, altGraph: false };
}

async function nativeNames() {
  const { stdout } = await run(join(nativeBuild, 'tests', 'key_table'));
  return Object.fromEntries(stdout.trim().split('\n').map((line) => {
    const [name, ...codes] = line.split(' ');
    return [name, codes.map(Number)];
  }));
}

test('the page\'s table of key names is the native build\'s, name for name and code for code', async () => {
  const native = await nativeNames();
  assert.deepEqual({ ...keyNames }, native);
  // The names the page decodes browser keys by are the same keys.
  for (const [name, scan] of Object.entries(scanCodes)) assert.deepEqual(native[name], [keyCodes.extended, scan], name);
  for (const [name, code] of Object.entries(controlCodes)) assert.deepEqual(native[name], [code], name);
  assert.deepEqual(native.Escape, [keyCodes.escape]);
  assert.deepEqual(native.Space, [keyCodes.space]);
  assert.deepEqual(native['Ctrl+A'], [keyCodes.ctrlA]);
});

test('the page gives every key of the native table the same codes, and no other extended key', async () => {
  const native = await nativeNames();
  for (const [name, codes] of Object.entries(native)) {
    // A browser names the space bar ' ', and Ctrl with a letter is the
    // letter with ctrlKey.
    if (name === 'Space') {
      assert.deepEqual(decodeKey(press(' ')).codes, codes, name);
    } else if (name.startsWith('Ctrl+')) {
      const letter = name.slice(-1).toLowerCase();
      assert.deepEqual(decodeKey({ ...press(letter), ctrlKey: true }).codes, codes, name);
    } else {
      assert.deepEqual(decodeKey(press(name)).codes, codes, name);
    }
  }
  // Every key name a browser gives that the page makes an extended key of.
  const browserNames = [...Array(24)].map((_, i) => `F${i + 1}`).concat(
    ['Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'Clear', 'Pause', 'ContextMenu', 'PrintScreen'],
    ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Help', 'ScrollLock', 'NumLock', 'CapsLock']);
  for (const name of browserNames) {
    const { codes } = decodeKey(press(name));
    if (codes.length === 2 && codes[0] === 0) assert.ok(name in native, `the page makes ${name} an extended key`);
  }
});
