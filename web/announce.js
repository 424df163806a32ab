// What the page's live region says to a screen reader: the facts of the
// picture that changed (the program's words, one fact a line: the joint
// selected, each joint's angle, the clamp), and the page's own events (the
// end, what a button did). Said at once when the region has been quiet, and
// then at most once an interval: what changes meanwhile waits for the end
// of the interval, when only the last state is said, so a held key is not
// read out key by key. Nothing is said while nothing changes.

// Two a second at most: a held key repeats about 30 times a second.
export const announceIntervalMs = 500;

export class Announcer {
  #speak;
  // The facts as last said (or as on view at the start), and as they stand.
  #said = null;
  #facts = null;
  #events = [];
  #timer = null;
  #waiting = false;

  // `speak(text)` puts the words in the live region.
  constructor(speak) {
    this.#speak = speak;
  }

  // The facts as they stand, an array of lines, each fact on the same line
  // every time. The first facts are what the picture shows at the start,
  // which its text alternative says: they are not announced.
  facts(lines) {
    this.#facts = lines;
    if (this.#said === null) {
      this.#said = lines;
      return;
    }
    this.#soon();
  }

  // A sentence said once, after the facts that changed before it and before
  // those that changed after it.
  event(sentence) {
    this.#events.push({ sentence, facts: this.#facts });
    this.#soon();
  }

  #soon() {
    if (this.#timer !== null) {
      this.#waiting = true;
      return;
    }
    this.#sayNow();
  }

  // Says what happened since the last words, in its order: the facts that
  // changed up to each event (their last state), the event, and the facts
  // that changed after the last event.
  #sayNow() {
    const words = [];
    const factsUpTo = (facts) => {
      if (facts === null) return;
      const said = this.#said ?? [];
      const changed = facts.filter((line, i) => line !== said[i]);
      if (changed.length > 0) words.push(`${changed.join(', ')}.`);
      this.#said = facts;
    };
    for (const { sentence, facts } of this.#events) {
      factsUpTo(facts);
      words.push(sentence);
    }
    factsUpTo(this.#facts);
    this.#events = [];
    if (words.length === 0) return;
    this.#speak(words.join(' '));
    this.#timer = setTimeout(() => {
      this.#timer = null;
      if (!this.#waiting) return;
      this.#waiting = false;
      this.#sayNow();
    }, announceIntervalMs);
  }
}
