// In WebAssembly long double is IEEE binary128, not the x87 extended format
// (64-bit significand) of the native build, and the C library's sine and
// cosine are another's. The poses must come out the same all the same,
// one-pixel residues at multiples of 90 degrees included: the table of
// tests/web/kinematics_table.cpp, Deg2Rad at every angle and every output of
// Modify for every reachable pose of both clamp states, made by each build.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { emscriptenBuild, nativeBuild } from './support/builds.js';

const run = promisify(execFile);

// The whole table, made in `parts` processes side by side.
async function table(command, args, parts) {
  const outputs = await Promise.all(
    Array.from({ length: parts }, (_, part) =>
      run(command, [...args, String(part), String(parts)], { maxBuffer: 64 * 1024 * 1024 }).then((r) => r.stdout),
    ),
  );
  return outputs.join('').split('\n').filter(Boolean).sort();
}

test('the browser build computes every pose exactly as the native build does', async () => {
  const parts = Math.max(2, Math.min(8, availableParallelism()));
  const [native, browser] = await Promise.all([
    table(join(nativeBuild, 'tests', 'kinematics_table'), [], parts),
    table(process.execPath, [join(emscriptenBuild, 'tests', 'web', 'kinematics_table.js')], parts),
  ]);
  // Deg2Rad from -720 to 720, and a line for each clamp state, a1theta
  // (-190 to 10) and a2phi (-160 to 160), in steps of 2.
  const expected = 1441 + 2 * 101 * 161;
  assert.equal(native.length, expected);
  assert.equal(browser.length, expected);
  const differing = native.filter((line, i) => line !== browser[i]);
  assert.deepEqual(differing.slice(0, 10), [], `${differing.length} lines differ (native side shown)`);
});
