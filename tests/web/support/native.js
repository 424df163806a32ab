// The native armsim on the headless screen, as the reference for the page:
// the key codes on its standard input, every frame it shows recorded; or a
// session file played, recorded as a GIF.

import { spawn } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { nativeBuild } from './builds.js';
import { readPalettePng } from './png.js';

// Runs the native armsim headless in a folder of its own with `settings`
// (ARMSIM_* variables, paths in the folder) and `input` on its standard
// input; resolves to what `read(folder)` makes of what it left there.
async function runNative(settings, input, read) {
  const folder = await mkdtemp(join(tmpdir(), 'armsim-web-'));
  try {
    const env = Object.fromEntries(Object.entries(process.env).filter(([name]) => !name.startsWith('ARMSIM_')));
    const inFolder = Object.fromEntries(Object.entries(settings).map(([name, file]) => [name, join(folder, file)]));
    await input.files?.(folder);
    const child = spawn(join(nativeBuild, 'armsim'), [], {
      cwd: folder,
      env: { ...env, ARMSIM_VIDEO: 'headless', ...inFolder },
      stdio: ['pipe', 'ignore', 'pipe'],
    });
    let errors = '';
    child.stderr.on('data', (data) => { errors += data; });
    child.stdin.end(Buffer.from(input.codes ?? []));
    const status = await new Promise((resolve, reject) => {
      child.on('error', reject);
      child.on('close', resolve);
    });
    if (status !== 0) throw new Error(`native armsim ended with status ${status}: ${errors}`);
    return await read(folder);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

// Resolves to the frames, decoded, in the order shown.
export function nativeFrames(codes) {
  return runNative({ ARMSIM_RECORD: 'frames' }, { codes }, async (folder) => {
    const names = (await readdir(join(folder, 'frames'))).filter((name) => name.endsWith('.png')).sort();
    return Promise.all(names.map(async (name) => readPalettePng(await readFile(join(folder, 'frames', name)))));
  });
}

// Resolves to the bytes of the GIF that the native armsim records of the
// session file `text`, played.
export function nativeGif(text) {
  const files = (folder) => writeFile(join(folder, 'session.keys'), text);
  return runNative({ ARMSIM_PLAY: 'session.keys', ARMSIM_RECORD: 'session.gif' }, { files },
    (folder) => readFile(join(folder, 'session.gif')));
}

// Resolves to the text of the session file that the native armsim records
// (ARMSIM_RECORD_KEYS) of the key codes `codes` typed.
export function nativeSession(codes) {
  return runNative({ ARMSIM_RECORD_KEYS: 'session.keys' }, { codes },
    (folder) => readFile(join(folder, 'session.keys'), 'latin1'));
}

// Resolves to the bytes of the session file that the native armsim records
// (ARMSIM_RECORD_KEYS) while it plays the session file `text`: the same
// keys at the same times.
export function nativeSessionOf(text) {
  const files = (folder) => writeFile(join(folder, 'play.keys'), text);
  return runNative({ ARMSIM_PLAY: 'play.keys', ARMSIM_RECORD_KEYS: 'session.keys' }, { files },
    (folder) => readFile(join(folder, 'session.keys')));
}
