// The native armsim on the headless screen, as the reference for the page:
// the key codes on its standard input, every frame it shows recorded.

import { spawn } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { nativeBuild } from './builds.js';
import { readPalettePng } from './png.js';

// Resolves to the frames, decoded, in the order shown.
export async function nativeFrames(codes) {
  const folder = await mkdtemp(join(tmpdir(), 'armsim-web-'));
  try {
    const env = Object.fromEntries(Object.entries(process.env).filter(([name]) => !name.startsWith('ARMSIM_')));
    const child = spawn(join(nativeBuild, 'armsim'), [], {
      cwd: folder,
      env: { ...env, ARMSIM_VIDEO: 'headless', ARMSIM_RECORD: join(folder, 'frames') },
      stdio: ['pipe', 'ignore', 'pipe'],
    });
    let errors = '';
    child.stderr.on('data', (data) => { errors += data; });
    child.stdin.end(Buffer.from(codes));
    const status = await new Promise((resolve, reject) => {
      child.on('error', reject);
      child.on('close', resolve);
    });
    if (status !== 0) throw new Error(`native armsim ended with status ${status}: ${errors}`);
    const names = (await readdir(join(folder, 'frames'))).filter((name) => name.endsWith('.png')).sort();
    return Promise.all(names.map(async (name) => readPalettePng(await readFile(join(folder, 'frames', name)))));
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}
