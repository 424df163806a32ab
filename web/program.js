// A run of the program: an instance of armsim.js of its own, with its own
// memory, key queue and files (in its memory: platform/os/files_web.h),
// started once with the
// settings of its run. The page (page.js) has one run on view at a time;
// "Open session" and a share link start a fresh run, and "Save GIF" plays
// the session in a run of its own that shows nothing.
//
// Every run on view writes its session file, the keys that getch delivered
// with their times, as the native build's ARMSIM_RECORD_KEYS does:
// `session()` is that file as it stands, a whole session file after every
// key.

import createArmsim from './armsim.js';
import { keyCodes } from './tables.js';

// The files of a run, in its memory.
const sessionFile = '/session.keys';
const playFile = '/play.keys';
const gifFile = '/session.gif';

// The pixels of a page: 640 x 350.
const pixelCount = 640 * 350;

const encoder = new TextEncoder();

export class Program {
  #module = null;
  // What the run has not taken yet: key codes and pad buttons (padEntry
  // and up, tables.js), and the end of its wait for them.
  #typed = [];
  #wake = null;
  #whenEnded;
  // The program's one-line messages on standard error.
  errors = [];
  ended = false;

  // A run not yet started. `page` is what it shows on, each called with the
  // run first: show(program, rgba, indices, palette, frame) with each page
  // shown (its pixels as a canvas takes them, its colour indices and its
  // palette, views of the run's memory that last until the next page),
  // caption(program, text), chosenKey(program, code) with the code of the
  // key whose choice is in force (the digit of the joint selected),
  // describe(program, text) with what the picture shows in words (one fact
  // a line), played(program) once a session played as its keyboard has
  // played its last key, ended(program), failed(program, error); a run that
  // shows nothing leaves them out.
  static async load(page = {}) {
    const program = new Program();
    let ended;
    program.#whenEnded = new Promise((resolve) => { ended = resolve; });
    program.#module = await createArmsim({
      armsimShow: (pixels, indices, palette, frame) => {
        const { HEAPU8, HEAPU32 } = program.#module;
        page.show?.(program, new Uint8ClampedArray(HEAPU8.buffer, pixels, pixelCount * 4),
          HEAPU8.subarray(indices, indices + pixelCount), HEAPU32.subarray(palette / 4, palette / 4 + 16), frame);
      },
      armsimCaption: (text) => page.caption?.(program, text),
      armsimChosenKey: (code) => page.chosenKey?.(program, code),
      armsimDescribe: (text) => page.describe?.(program, text),
      armsimPlayed: () => page.played?.(program),
      armsimTakeKeys: (entries, capacity) => program.#takeKeys(entries, capacity),
      armsimWaitForKey: (timeoutMs) => program.#waitForKey(timeoutMs),
      armsimEnded: () => {
        program.ended = true;
        ended();
        page.ended?.(program);
      },
      printErr: (line) => {
        program.errors.push(line);
        console.warn(line);
      },
      onAbort: (error) => page.failed?.(program, error),
    });
    return program;
  }

  // The frame benchmark (index.html?bench): the median cost of a frame in ns.
  frameBench() {
    return this.#module._armsim_frame_bench();
  }

  // Why the program would refuse `bytes` as a session file to play, in its
  // parser's words ("line 4: the time goes back, to 5 ms after 10 ms"), or
  // null where it plays them.
  check(bytes) {
    return this.#withBytes(bytes, (at) => {
      const reason = this.#module._armsim_check_session(at, bytes.length);
      return reason === 0 ? null : this.#module.UTF8ToString(reason);
    });
  }

  // Starts the run. `play`: the bytes of a session file that it plays as its
  // keyboard, at `speed` (1 the recorded pace, 0 as fast as possible), and
  // then, with `thenKeyboard`, goes on from the keyboard. `recordGif`: the
  // run records its frames as a GIF (gif()). Every run but a GIF's writes
  // its session file.
  run({ play = null, speed = 1, thenKeyboard = false, recordGif = false } = {}) {
    const settings = recordGif ? { ARMSIM_RECORD: gifFile } : { ARMSIM_RECORD_KEYS: sessionFile };
    if (play) {
      this.#writeFile(playFile, play);
      Object.assign(settings, { ARMSIM_PLAY: playFile, ARMSIM_PLAY_SPEED: String(speed) });
      if (thenKeyboard) settings.ARMSIM_PLAY_THEN = 'keyboard';
    }
    for (const [name, value] of Object.entries(settings)) this.#setenv(name, value);
    this.#module.callMain([]);
  }

  // Resolves once the program has ended.
  whenEnded() {
    return this.#whenEnded;
  }

  // Ends the run as Escape does, whatever it was doing (a session being
  // played lets Escape through); resolves once it has ended. A second
  // Escape follows the first, which a played session that stops after the
  // 0 of an extended key takes as its scan code.
  end() {
    if (!this.ended) this.push([keyCodes.escape, keyCodes.escape]);
    return this.#whenEnded;
  }

  push(entries) {
    this.#typed.push(...entries);
    if (this.#wake) this.#wake();
  }

  // The session file so far, whole.
  session() {
    return this.#readFile(sessionFile);
  }

  // The session so far as a share link holds it, as text: its keys without
  // their names, and once the run has ended without the Escape that ended
  // it, which a visitor of the link goes on from. The program's own parser
  // and formatter rewrite it.
  sessionForLink() {
    const ended = this.ended ? 1 : 0;
    return this.#rewriteSession((at, length) => this.#module._armsim_session_for_link(at, length, ended));
  }

  // The session as a whole session file ended now: where it goes on, with
  // an Escape at the time now on its clock, so that its last frame has its
  // time on screen.
  sessionEndedNow() {
    if (this.ended) return this.session();
    return encoder.encode(this.#rewriteSession((at, length) => this.#module._armsim_session_ended_now(at, length)));
  }

  // The text that `rewrite(address, length)` makes of the session file.
  #rewriteSession(rewrite) {
    const bytes = this.session();
    return this.#withBytes(bytes, (at) => {
      const text = rewrite(at, bytes.length);
      if (text === 0) throw new Error(`the session file cannot be read (${this.check(bytes)})`);
      return this.#module.UTF8ToString(text);
    });
  }

  // The pose as the program holds it: the joint selected, the clamp, and
  // each joint's angle, its limits and the far end of its link in the work
  // area's pixels (app/pose_web.cpp).
  pose() {
    return this.#withBytes(new Uint8Array(2 * 17), (at) => {
      const count = this.#module._armsim_pose(at);
      const [selected, clamp, ...rest] = this.#module.HEAP16.subarray(at / 2, at / 2 + count);
      const joints = [0, 5, 10].map((i) => {
        const [angle, lowest, highest, x, y] = rest.slice(i, i + 5);
        return { angle, lowest, highest, end: { x, y } };
      });
      return { selected, clamp: clamp === 1 ? 'closed' : 'open', joints };
    });
  }

  // The GIF that a run with `recordGif` wrote.
  gif() {
    return this.#readFile(gifFile);
  }

  // The run's file at `path`, whole, as a copy.
  #readFile(path) {
    const name = encoder.encode(`${path}\0`);
    return this.#withBytes(name, (at) => {
      const size = this.#module._armsim_file_size(at);
      if (size < 0) throw new Error(`${path} cannot be read (error ${-size})`);
      const bytes = this.#module._armsim_file_bytes(at);
      return this.#module.HEAPU8.slice(bytes, bytes + size);
    });
  }

  #writeFile(path, bytes) {
    this.#withBytes(encoder.encode(`${path}\0`), (name) => this.#withBytes(bytes, (at) => {
      const error = this.#module._armsim_file_write(name, at, bytes.length);
      if (error !== 0) throw new Error(`${path} cannot be written (error ${error})`);
    }));
  }

  // Fills the program's uint16 entries at `entries` (a byte address).
  #takeKeys(entries, capacity) {
    const taken = this.#typed.splice(0, capacity);
    this.#module.HEAPU16.set(taken, entries / 2);
    return taken.length;
  }

  #waitForKey(timeoutMs) {
    return new Promise((resolve) => {
      let timer = null;
      const wake = () => {
        clearTimeout(timer);
        this.#wake = null;
        resolve();
      };
      if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      this.#wake = wake;
    });
  }

  // The environment of the run, set before its main starts, as a shell sets
  // a program's.
  #setenv(name, value) {
    this.#withBytes(encoder.encode(`${name}\0${value}\0`), (at) => {
      if (this.#module._setenv(at, at + name.length + 1, 1) !== 0) throw new Error(`${name} could not be set`);
    });
  }

  // Calls `use(address)` with `bytes` copied into the program's memory.
  #withBytes(bytes, use) {
    const at = this.#module._malloc(Math.max(1, bytes.length));
    if (at === 0) throw new Error(`no memory for ${bytes.length} bytes`);
    try {
      this.#module.HEAPU8.set(bytes, at);
      return use(at);
    } finally {
      this.#module._free(at);
    }
  }
}

// The GIF that the native build records for the session file `session`
// (ARMSIM_PLAY=FILE ARMSIM_RECORD=x.gif), played as fast as possible in a
// run that shows nothing. Such a run never waits: it has ended once main
// returns, or it could not start (the program said why).
export async function recordGif(session) {
  const program = await Program.load();
  program.run({ play: session, speed: 0, recordGif: true });
  if (!program.ended || program.errors.length > 0) throw new Error(program.errors.join(' ') || 'the GIF run did not end');
  return program.gif();
}
