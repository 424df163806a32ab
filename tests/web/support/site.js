// The page's modules as the browser build published them in its folder
// (WEB_DIR): they import tables.js, which the build writes from the
// program's own tables, so the tests in node load them from there.

import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { webDir } from './builds.js';

export function siteModule(name) {
  return import(pathToFileURL(join(webDir, name)).href);
}
