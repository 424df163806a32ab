// Publishes a style sheet or the page without its comments, as terser
// publishes the scripts: a third of their bytes gzipped are comments, which
// are for whoever reads web/, not for the browser. Nothing else changes: no
// rule, tag or text is rewritten; a line left blank goes.
//
//   node shorten.js INPUT OUTPUT

import { readFileSync, writeFileSync } from 'node:fs';

const [input, output] = process.argv.slice(2);
const text = readFileSync(input, 'utf8');
const comments = input.endsWith('.html')
  // The page's comments, and those of its inline scripts, each on lines of
  // their own.
  ? [/<!--[\s\S]*?-->/g, /^[ \t]*\/\/.*$/gm]
  : [/\/\*[\s\S]*?\*\//g];
const shortened = comments.reduce((rest, pattern) => rest.replace(pattern, ''), text).replace(/^[ \t]*\n/gm, '');
writeFileSync(output, shortened);
