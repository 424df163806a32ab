// Where the builds are: the native one in build/ (./build.sh), the browser
// one in build-emscripten/ with its page in build-web/. NATIVE_BUILD,
// EMSCRIPTEN_BUILD and WEB_DIR name others.

import { fileURLToPath } from 'node:url';
import { resolve } from 'node:path';

export const projectDir = fileURLToPath(new URL('../../..', import.meta.url));
export const nativeBuild = resolve(projectDir, process.env.NATIVE_BUILD || 'build');
export const emscriptenBuild = resolve(projectDir, process.env.EMSCRIPTEN_BUILD || 'build-emscripten');
export const webDir = resolve(projectDir, process.env.WEB_DIR || 'build-web');
