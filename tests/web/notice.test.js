// What build-web/ carries for the fonts embedded in armsim.wasm: the terms
// of Debian's hershey-fonts-data, whose first item asks that the
// acknowledgements go with the font data, word for word in NOTICE.txt, and
// a line on the page that names the fonts and links to it.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { webDir } from './support/builds.js';

const copyright = '/usr/share/doc/hershey-fonts-data/copyright';

// The lines of the fonts' licence paragraph, white space folded.
function fontTerms(text) {
  const paragraph = /^License: hershey-license\n((?: .*\n?)+)/m.exec(text);
  assert.ok(paragraph, `no hershey-license paragraph in ${copyright}`);
  return paragraph[1].split('\n').map((line) => line.replace(/\s+/g, ' ').trim()).filter(Boolean);
}

test('NOTICE.txt holds the fonts\' terms and acknowledgements word for word, and the page names them', async () => {
  const terms = fontTerms(await readFile(copyright, 'utf8'));
  assert.ok(terms.some((line) => line.includes('Dr.')) && terms.some((line) => line.includes('James Hurt')));
  const notice = (await readFile(join(webDir, 'NOTICE.txt'), 'utf8')).replace(/\s+/g, ' ');
  for (const line of terms) assert.ok(notice.includes(line), `NOTICE.txt lacks: ${line}`);
  const page = await readFile(join(webDir, 'index.html'), 'utf8');
  assert.match(page, /Hershey fonts, by Dr\. A\. V\. Hershey[^<]*James Hurt[^<]*<a href="NOTICE.txt"[^>]*>/);
  assert.match(page, /<dialog[^]*<a href="NOTICE.txt"[^>]*>[^]*<\/dialog>/, 'the help links it too, for a window too short for the line');
});
