// Held controls: the touch controls' fingers and the gamepads' buttons. A
// press sends its key at once; a held turn sends it again as a held keyboard
// key repeats, after a first delay and then at a steady rate, until it is let
// go. Each hold is its own: letting one go, or pressing another, leaves the
// others as they are.

// The figures are the program's (tables.js): a keyboard's usual repeat.
import { repeatDelayMs, repeatIntervalMs } from './tables.js';

export class Holds {
  #timers = new Map();

  // Sends once; with `repeats`, again while `id` is held. Pressing an id that
  // is held already (a press whose release never came) starts it afresh.
  press(id, send, repeats) {
    this.release(id);
    send();
    if (!repeats) return;
    this.#timers.set(id, setTimeout(() => {
      send();
      this.#timers.set(id, setInterval(send, repeatIntervalMs));
    }, repeatDelayMs));
  }

  release(id) {
    // clearTimeout ends an interval too: both share one list of timers.
    clearTimeout(this.#timers.get(id));
    this.#timers.delete(id);
  }

  // The page lost focus or was hidden: nothing may go on repeating.
  releaseAll() {
    for (const id of [...this.#timers.keys()]) this.release(id);
  }

  get repeating() {
    return this.#timers.size;
  }
}
