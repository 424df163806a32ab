// The page on view as a PNG, as the native armsim writes them: palette-based
// (colour type 3, 8 bits), the 16 colours as displayed, each pixel's value its
// colour index, and a pHYs chunk of 48 : 35 so that viewers which honour it
// show the 4:3 picture. Rows are written unfiltered.

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function bigEndian(value) {
  return [value >>> 24, (value >>> 16) & 0xff, (value >>> 8) & 0xff, value & 0xff];
}

function chunk(type, data) {
  const typeAndData = new Uint8Array(4 + data.length);
  typeAndData.set([...type].map((c) => c.charCodeAt(0)));
  typeAndData.set(data, 4);
  return [new Uint8Array(bigEndian(data.length)), typeAndData, new Uint8Array(bigEndian(crc32(typeAndData)))];
}

// zlib's format (RFC 1950) with the browser's compressor.
async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// zlib's format without compression, for a browser that has no compressor:
// stored blocks of at most 65535 bytes, then the Adler-32 checksum.
export function store(bytes) {
  const blocks = Math.max(1, Math.ceil(bytes.length / 65535));
  const out = new Uint8Array(2 + bytes.length + 5 * blocks + 4);
  out.set([0x78, 0x01]);
  let at = 2;
  for (let start = 0, block = 0; block < blocks; block++, start += 65535) {
    const length = Math.min(65535, bytes.length - start);
    out.set([block === blocks - 1 ? 1 : 0, length & 0xff, length >>> 8, ~length & 0xff, (~length >>> 8) & 0xff], at);
    out.set(bytes.subarray(start, start + length), at + 5);
    at += 5 + length;
  }
  let a = 1;
  let b = 0;
  for (const byte of bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  out.set(bigEndian(((b << 16) | a) >>> 0), at);
  return out;
}

// `indices` holds width x height colour indices row by row, `palette` the 16
// colours as 0xRRGGBB. Resolves to the bytes of the PNG file.
export async function encodePng(indices, width, height, palette) {
  const rows = new Uint8Array((width + 1) * height);
  for (let y = 0; y < height; y++) {
    // Each row starts with its filter type, 0: none.
    rows.set(indices.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
  }
  const compressed = typeof CompressionStream === 'function' ? await deflate(rows) : store(rows);
  const header = [...bigEndian(width), ...bigEndian(height), 8, 3, 0, 0, 0];
  const colours = [...palette].flatMap((rgb) => [(rgb >>> 16) & 0xff, (rgb >>> 8) & 0xff, rgb & 0xff]);
  const aspect = [...bigEndian(48), ...bigEndian(35), 0];
  const parts = [
    new Uint8Array(signature),
    ...chunk('IHDR', header),
    ...chunk('PLTE', colours),
    ...chunk('pHYs', aspect),
    ...chunk('IDAT', compressed),
    ...chunk('IEND', []),
  ];
  const file = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    file.set(part, at);
    at += part.length;
  }
  return file;
}
