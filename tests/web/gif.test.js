// armsim's GIF encoder in the browser: the WebAssembly build codes the same
// frames into the same GIF as the native build, byte for byte, and
// Chromium's own decoder shows each frame of it as the page it was made from
// (tests/web/gif_table.cpp makes both), transparent pixels, code sizes and
// the table's deferred clear included.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { launch } from './support/browser.js';
import { emscriptenBuild, nativeBuild } from './support/builds.js';
import { serve } from './support/server.js';

const run = promisify(execFile);
const options = { maxBuffer: 16 * 1024 * 1024 };
const nativeTable = join(nativeBuild, 'tests', 'gif_table');

function bytesOf(hex) {
  return Buffer.from(hex.replace(/\s/g, ''), 'hex');
}

test('the browser build codes a GIF exactly as the native build does', async () => {
  const [native, browser] = await Promise.all([
    run(nativeTable, [], options),
    run(process.execPath, [join(emscriptenBuild, 'tests', 'web', 'gif_table.js')], options),
  ]);
  const nativeBytes = bytesOf(native.stdout);
  const browserBytes = bytesOf(browser.stdout);
  assert.equal(nativeBytes.subarray(0, 6).toString('latin1'), 'GIF89a');
  assert.equal(nativeBytes.at(-1), 0x3b, 'the trailer');
  assert.ok(nativeBytes.length > 10000, `${nativeBytes.length} bytes`);
  assert.equal(browserBytes.length, nativeBytes.length);
  const first = nativeBytes.findIndex((byte, i) => byte !== browserBytes[i]);
  assert.equal(first, -1, `the bytes differ from byte ${first} on`);
});

test('Chromium shows every frame of the GIF as the page it was made from', async () => {
  const [gif, digests] = await Promise.all([run(nativeTable, [], options), run(nativeTable, ['digests'])]);
  const expected = digests.stdout.trim().split('\n').map(Number);
  // ImageDecoder wants a secure context: the GIF from a server on 127.0.0.1.
  const folder = await mkdtemp(join(tmpdir(), 'armsim-gif-'));
  await writeFile(join(folder, 'index.html'), '<!doctype html><title>GIF</title>\n');
  await writeFile(join(folder, 'frames.gif'), bytesOf(gif.stdout));
  const server = await serve(folder);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    const shown = await page.evaluate(async () => {
      const decoder = new ImageDecoder({ data: await (await fetch('frames.gif')).arrayBuffer(), type: 'image/gif' });
      await decoder.tracks.ready;
      const canvas = new OffscreenCanvas(640, 350);
      const context = canvas.getContext('2d', { willReadFrequently: true });
      const frames = [];
      for (let i = 0; i < decoder.tracks.selectedTrack.frameCount; i++) {
        const { image } = await decoder.decode({ frameIndex: i });
        context.clearRect(0, 0, 640, 350);
        context.drawImage(image, 0, 0);
        image.close();
        // FNV-1a over the pixels as 32-bit words, as gif_table makes it.
        const words = new Uint32Array(context.getImageData(0, 0, 640, 350).data.buffer);
        let hash = 0x811c9dc5;
        for (let k = 0; k < words.length; k++) hash = Math.imul(hash ^ words[k], 0x01000193);
        frames.push(hash >>> 0);
      }
      return frames;
    });
    assert.deepEqual(shown, expected);
  } finally {
    await browser.close();
    await server.close();
    await rm(folder, { recursive: true, force: true });
  }
});
