// index.html has the browser fetch page.js and every module under it at
// once (modulepreload), and armsim.wasm beside armsim.js: a module imported
// but not preloaded is fetched only once the one that imports it has been
// read, and the first frame waits for each such step. What is imported
// only on first use (import()) is not preloaded, but for the touch
// controls, which a touch screen (a coarse pointer) has at once: they are
// preloaded there only.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { projectDir } from './support/builds.js';

const web = join(projectDir, 'web');

// The modules that `name` imports statically, and theirs. tables.js,
// key_names.js and armsim.js are written by the build and import nothing.
async function staticImports(name, found = new Set()) {
  if (found.has(name)) return found;
  found.add(name);
  if (['tables.js', 'key_names.js', 'armsim.js'].includes(name)) return found;
  const text = await readFile(join(web, name), 'utf8');
  for (const [, imported] of text.matchAll(/^import\s[^;]*?from\s+'\.\/([\w.-]+)';/gms)) await staticImports(imported, found);
  return found;
}

test('every module that page.js imports, and theirs, is preloaded, and nothing more', async () => {
  const html = await readFile(join(web, 'index.html'), 'utf8');
  // The head's own links, one a line (a script may write one for a visit).
  const preloaded = [...html.matchAll(/^<link rel="modulepreload" href="([\w.-]+)">$/gm)].map((match) => match[1]).sort();
  const imported = [...await staticImports('page.js')].sort();
  assert.deepEqual(preloaded, imported);
  assert.match(html, /<link rel="preload" href="armsim.wasm" as="fetch" type="application\/wasm" crossorigin>/);
});

test('the touch controls are preloaded where the pointer is coarse: touch.js, the modules under it not preloaded already, touch.css', async () => {
  const html = await readFile(join(web, 'index.html'), 'utf8');
  const everywhere = [...html.matchAll(/^<link rel="modulepreload" href="([\w.-]+)">$/gm)].map((match) => match[1]);
  const coarse = [...html.matchAll(/<link rel="(?:module)?preload" href="([\w.-]+)"(?: as="style")? media="\(pointer: coarse\)">/g)]
    .map((match) => match[1]).sort();
  const touch = [...await staticImports('touch.js')].filter((name) => !everywhere.includes(name));
  assert.deepEqual(coarse, [...touch, 'touch.css'].sort());
  assert.match(html, /<link rel="preload" href="touch.css" as="style" media="\(pointer: coarse\)">/);
});
