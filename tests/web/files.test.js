// The page's program keeps its files in its own memory
// (platform/os/files_web.cpp), behind the C library's calls, with no file
// system of emscripten's: every call that the program makes on files gives
// what the system gives, errors included (tests/web/files_table.cpp makes
// the table in both builds), and the page's own calls put and take whole
// files. The program that the page loads imports no call on files from its
// JavaScript, which would be emscripten's and fail.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { emscriptenBuild, nativeBuild } from './support/builds.js';

const run = promisify(execFile);

const lines = (text) => text.split('\n').filter(Boolean);

test('every call on files gives in the browser build what it gives natively', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'armsim-files-'));
  try {
    const native = lines((await run(join(nativeBuild, 'tests', 'files_table'), [], { cwd: folder })).stdout);
    const browser = lines((await run(process.execPath, [join(emscriptenBuild, 'tests', 'web', 'files_table.js')])).stdout);
    // The native run is the truth only where it shows the errors it is there for.
    for (const line of ['open a missing file: ENOENT', 'open inside a file: ENOTDIR', 'create it again, exclusively: EEXIST',
      'with a hole: "hello\\0\\0\\0!"', 'remove a folder as a file: EISDIR', 'read back: "kept"']) {
      assert.ok(native.includes(line), `the native table has ${line}`);
    }
    const calls = browser.filter((line) => !line.startsWith('page '));
    assert.deepEqual(calls, native);
    assert.deepEqual(browser.filter((line) => line.startsWith('page ')), [
      'page write: ok',
      'page size: 3',
      'page bytes: equal',
      'page write in a missing folder: ENOENT',
      'page write over a folder: EISDIR',
      'page size of a missing file: ENOENT',
      'page size of a folder: EISDIR',
      'page bytes of a folder: none',
      'page file seen by the program: file of 3 bytes',
    ]);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test('the page\'s program takes no call on files from its JavaScript', async () => {
  // The program as linked, before its names are shortened: the functions
  // it imports, by the names of emscripten's library.
  const script = await readFile(join(emscriptenBuild, 'web', 'program', 'armsim.js'), 'utf8');
  const imports = script.match(/var asmLibraryArg\s*=\s*\{([^}]*)\}/);
  assert.ok(imports, 'the table of imports is there');
  const names = [...imports[1].matchAll(/:\s*([\w$]+)/g)].map((match) => match[1]);
  assert.ok(names.includes('_environ_get'), names.join(' '));
  assert.deepEqual(names.filter((name) => /^(_fd_|___syscall_)/.test(name)), []);
  assert.ok(!/\bFS\./.test(script), 'emscripten\'s file system is not in it');
});
