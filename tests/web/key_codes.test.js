// The page's key decoder against the native build's table of codes
// (platform/screen/key_codes.h, printed by tests/web/key_table.cpp): every
// extended and control key gives the same codes in both, and the page knows
// no extended key that the native table does not.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { decodeKey } from '../../web/keys.js';
import { nativeBuild } from './support/builds.js';

const run = promisify(execFile);

function press(key) {
  return { key, code: '', ctrlKey: false, altKey: false, metaKey: false, isComposing: false, altGraph: false };
}

test('the page gives every key of the native table the same codes, and no other extended key', async () => {
  const { stdout } = await run(join(nativeBuild, 'tests', 'key_table'));
  const native = stdout.trim().split('\n').map((line) => {
    const [name, ...codes] = line.split(' ');
    return [name, codes.map(Number)];
  });
  assert.ok(native.length >= 26, `the native table has ${native.length} keys`);
  for (const [name, codes] of native) assert.deepEqual(decodeKey(press(name)).codes, codes, name);
  // Every key name a browser gives that the page makes an extended key of.
  const browserNames = [...Array(24)].map((_, i) => `F${i + 1}`).concat(
    ['Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'Clear', 'Pause', 'ContextMenu', 'PrintScreen'],
    ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Help', 'ScrollLock', 'NumLock', 'CapsLock']);
  const nativeNames = new Set(native.map(([name]) => name));
  for (const name of browserNames) {
    const { codes } = decodeKey(press(name));
    if (codes.length === 2 && codes[0] === 0) assert.ok(nativeNames.has(name), `the page makes ${name} an extended key`);
  }
});
