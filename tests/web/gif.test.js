// The browser build's GIF encoder against the native build's: the same
// frames make the same GIF, byte for byte (tests/web/gif_table.cpp), so that
// the page can write a session's GIF as the native build writes it.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { emscriptenBuild, nativeBuild } from './support/builds.js';

const run = promisify(execFile);

test('the browser build codes a GIF exactly as the native build does', async () => {
  const options = { maxBuffer: 16 * 1024 * 1024 };
  const [native, browser] = await Promise.all([
    run(join(nativeBuild, 'tests', 'gif_table'), [], options),
    run(process.execPath, [join(emscriptenBuild, 'tests', 'web', 'gif_table.js')], options),
  ]);
  const nativeBytes = Buffer.from(native.stdout.replace(/\s/g, ''), 'hex');
  const browserBytes = Buffer.from(browser.stdout.replace(/\s/g, ''), 'hex');
  assert.equal(nativeBytes.subarray(0, 6).toString('latin1'), 'GIF89a');
  assert.equal(nativeBytes.at(-1), 0x3b, 'the trailer');
  assert.ok(nativeBytes.length > 10000, `${nativeBytes.length} bytes`);
  assert.equal(browserBytes.length, nativeBytes.length);
  const first = nativeBytes.findIndex((byte, i) => byte !== browserBytes[i]);
  assert.equal(first, -1, `the bytes differ from byte ${first} on`);
});
