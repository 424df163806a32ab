// The share link: a session file in the URL's fragment, which browsers never
// send to a server.
//
//   https://example.org/armsim/#keys=<base64url of the deflate-raw of the text>
//
// The text is the session file as the program's own formatter writes it
// without the names beside the codes (Program.sessionForLink). A fragment
// from outside is outside input: it is decoded with limits here (at most as
// many bytes as the program reads of a session file), and what comes out is
// the program's own parser's to accept or refuse.

import { largestSession } from './tables.js';

const prefix = '#keys=';

// The fragment that holds the session file `text`.
export async function fragmentOf(text) {
  if (typeof CompressionStream !== 'function') throw new Error('this browser cannot compress it: it has no CompressionStream');
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return prefix + toBase64url(new Uint8Array(await new Response(stream).arrayBuffer()));
}

// What the fragment `hash` (location.hash) holds: { session }, the bytes
// of a session file for the program's parser to check; { problem }, why it
// holds none, in words that fit "The link holds no session that armsim can
// play (...)"; or null for no fragment.
export async function readFragment(hash) {
  if (hash === '' || hash === '#') return null;
  if (!hash.startsWith(prefix)) return { problem: `its fragment ${shortened(hash)} is no ${prefix} fragment` };
  if (typeof DecompressionStream !== 'function') return { problem: 'this browser cannot unpack it: it has no DecompressionStream' };
  const compressed = fromBase64url(hash.slice(prefix.length));
  if (!compressed) return { problem: 'its session is not written in base64url' };
  return inflate(compressed, largestSession);
}

// { session }, at most `most` bytes inflated from `bytes`, or { problem }
// where they are no deflate-raw data or hold more.
async function inflate(bytes, most) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const chunks = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > most) {
        reader.cancel().catch(() => {});
        return { problem: `its session is larger than ${most / 2 ** 20} MiB` };
      }
      chunks.push(value);
    }
  } catch {
    return { problem: 'its session is cut short or garbled' };
  }
  const session = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    session.set(chunk, at);
    at += chunk.length;
  }
  return { session };
}

function toBase64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of base64url text (padded or not), or null where it is none.
function fromBase64url(text) {
  const bare = text.replace(/=+$/, '');
  if (!/^[A-Za-z0-9_-]*$/.test(bare) || bare.length % 4 === 1) return null;
  const binary = atob(bare.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// A fragment as the page names it: not more than 24 characters of it.
function shortened(hash) {
  return hash.length <= 24 ? hash : `${hash.slice(0, 23)}…`;
}
