// What an embedding's address asks of the page, and which messages of a
// host the page reads (web/embed.js), in node. The page in a frame of
// another origin is embed_page.test.js's.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { siteModule } from './support/site.js';

const { embeddingOf, mostCodes, readMessage } = await siteModule('embed.js');

const defaults = { speed: 1, thenKeyboard: true, controls: true, bar: true, loop: false, hosts: [], problems: [] };

test('the address\'s choices, each value and the defaults', () => {
  const cases = [
    ['', null],
    ['?bench', null],
    ['?embed', defaults],
    ['?embed=', defaults],
    ['?embed&pace=instant', { ...defaults, speed: 0 }],
    ['?embed&pace=recorded&then=end', { ...defaults, thenKeyboard: false }],
    ['?embed&controls=hide&bar=hide&loop', { ...defaults, controls: false, bar: false, loop: true }],
    ['?embed&pace=fast&bar=no', { ...defaults, problems: ['pace=fast is none of recorded, instant', 'bar=no is none of show, hide'] }],
  ];
  for (const [search, expected] of cases) assert.deepEqual(embeddingOf(search), expected, search);
});

test('hosts: origins only, each once; anything else is named and left out', () => {
  const cases = [
    ['host=https://course.example.org', ['https://course.example.org'], 0],
    ['host=https://course.example.org/', ['https://course.example.org'], 0],
    ['host=http://127.0.0.1:8080&host=https://a.example', ['http://127.0.0.1:8080', 'https://a.example'], 0],
    ['host=https://a.example&host=https://a.example', ['https://a.example'], 0],
    // The scheme's own port is no part of the origin as the browser writes it.
    ['host=https://a.example:443', [], 1],
    ['host=*', [], 1],
    ['host=https://a.example/course', [], 1],
    ['host=https://user@a.example', [], 1],
    ['host=javascript:alert(1)', [], 1],
    ['host=file:///tmp', [], 1],
    ['host=', [], 1],
  ];
  for (const [query, hosts, problems] of cases) {
    const embedding = embeddingOf(`?embed&${query}`);
    assert.deepEqual(embedding.hosts, hosts, query);
    assert.equal(embedding.problems.length, problems, `${query}: ${embedding.problems}`);
  }
});

test('a host\'s messages: keys as codes 0 to 255, at most mostCodes of them, and the pose; nothing else', () => {
  const many = Array(mostCodes).fill(32);
  const cases = [
    [{ armsim: 'keys', codes: [0, 77] }, { keys: [0, 77] }],
    [{ armsim: 'keys', codes: [] }, { keys: [] }],
    [{ armsim: 'keys', codes: many }, { keys: many }],
    [{ armsim: 'keys', codes: [...many, 32] }, null],
    [{ armsim: 'keys', codes: [256] }, null],
    [{ armsim: 'keys', codes: [-1] }, null],
    [{ armsim: 'keys', codes: [1.5] }, null],
    [{ armsim: 'keys', codes: ['32'] }, null],
    [{ armsim: 'keys', codes: '32' }, null],
    [{ armsim: 'keys' }, null],
    [{ armsim: 'pose' }, { pose: true }],
    [{ armsim: 'frame', frame: 3 }, null],
    ['keys', null],
    [null, null],
    [[0, 77], null],
  ];
  for (const [data, expected] of cases) assert.deepEqual(readMessage(data), expected, JSON.stringify(data)?.slice(0, 60));
});
