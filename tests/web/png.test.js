// The page's PNG writer (web/png.js), read back with node's own zlib: the
// colour indices, the palette and the pixel aspect exactly, with the
// browser's compressor and with the stored blocks of a browser that has none.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { encodePng } from '../../web/png.js';
import { readPalettePng } from './support/png.js';

const palette = Uint32Array.from({ length: 16 }, (_, i) => (i * 0x111111) ^ 0xaa5500);

function pattern(width, height) {
  return Uint8Array.from({ length: width * height }, (_, i) => (i * 7 + Math.floor(i / width)) % 16);
}

async function withoutCompressor(run) {
  const saved = globalThis.CompressionStream;
  delete globalThis.CompressionStream;
  try {
    return await run();
  } finally {
    globalThis.CompressionStream = saved;
  }
}

test('a page and an odd small picture read back exactly, compressed or stored', async () => {
  // 640 x 350 takes four stored blocks; 3 x 2 one short one.
  for (const [width, height] of [[640, 350], [3, 2]]) {
    const indices = pattern(width, height);
    const compressed = await encodePng(indices, width, height, palette);
    const stored = await withoutCompressor(() => encodePng(indices, width, height, palette));
    for (const [how, bytes] of [['compressed', compressed], ['stored', stored]]) {
      const image = readPalettePng(bytes);
      const what = `${width} x ${height}, ${how}`;
      assert.equal(image.width, width, what);
      assert.equal(image.height, height, what);
      assert.deepEqual(image.palette, [...palette], what);
      assert.deepEqual(image.phys, { x: 48, y: 35, unit: 0 }, what);
      assert.ok(Buffer.from(image.indices).equals(Buffer.from(indices)), `${what}: the indices`);
    }
    assert.ok(stored.length > width * height, 'stored blocks are not compressed');
  }
});
