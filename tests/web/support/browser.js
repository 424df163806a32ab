// Debian's Chromium, driven by playwright-core: no browser is downloaded.
// CHROMIUM names another executable; by default the one on PATH.

import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

const flags = [
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
];

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(folder, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium, or name one in CHROMIUM');
}

export function launch() {
  return chromium.launch({ executablePath: chromiumPath(), args: flags, headless: true });
}

// A browser with a profile of its own in `folder`, as a visitor's is: not
// incognito, which installs nothing. Resolves to its one context.
export function launchWithProfile(folder, options = {}) {
  return chromium.launchPersistentContext(folder, { executablePath: chromiumPath(), args: flags, headless: true, ...options });
}
