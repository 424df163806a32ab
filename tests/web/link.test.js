// The share link's fragment (web/link.js), in node: the session file goes
// in and comes out byte for byte, for the program's parser to read; what
// comes out of a fragment is held to the program's limit, 64 MiB, exactly.
// (What goes in, the session without its names and its last Escape, is the
// program's own formatter's: sessions_page.test.js plays such links.)

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import { siteModule } from './support/site.js';

const { fragmentOf, readFragment } = await siteModule('link.js');
const { largestSession } = await siteModule('tables.js');

const decoded = (result) => Buffer.from(result.session).toString('latin1');

test('a session file goes into a fragment and comes out as it went in', async () => {
  const text = 'armsim-session 1\n# the time in ms\n0 49\n250 0\n250 77\n900 27\nend\n';
  const fragment = await fragmentOf(text);
  assert.match(fragment, /^#keys=[A-Za-z0-9_-]+$/);
  assert.equal(decoded(await readFragment(fragment)), text);
});

test('a fragment holds at most as many bytes as the program reads of a session file', async () => {
  assert.equal(largestSession, 64 * 2 ** 20);
  const of = (size) => `#keys=${deflateRawSync(Buffer.alloc(size, '\n')).toString('base64url')}`;
  assert.equal((await readFragment(of(largestSession))).session.length, largestSession);
  assert.deepEqual(await readFragment(of(largestSession + 1)), { problem: 'its session is larger than 64 MiB' });
});

test('a browser that cannot unpack a link says so', async () => {
  const saved = globalThis.DecompressionStream;
  delete globalThis.DecompressionStream;
  try {
    assert.deepEqual(await readFragment('#keys=AAAA'), { problem: 'this browser cannot unpack it: it has no DecompressionStream' });
  } finally {
    globalThis.DecompressionStream = saved;
  }
});
