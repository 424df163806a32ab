// The touch controls: buttons beside or under the picture (touch.css lays
// them out, never over it) that send the codes of their keys through the
// same queue as the keyboard. Each finger is its control's from the moment
// it touches to the moment it lifts, slid off or not: the key goes once at
// the touch, a held turn repeats (repeat.js), and the repeat ends when that
// finger lifts or is cancelled, whatever other fingers do.
//
// They are there where the device has touch (a coarse pointer, or any touch
// seen: page.js fetches this module and touch.css only then), step aside while the keyboard or a gamepad is used, come back at
// the next touch, and #controls-toggle hides or shows them.

import { Holds } from './repeat.js';
import { keyNames } from './key_names.js';

// Each control: its label, what it does (its accessible name), its key by
// the name that session files give it (its codes are the program's, from
// key_names.js), whether a held finger repeats it, and its group: the west
// group on the left of the picture (or under its left half), the east group
// on the right. Leave is set apart at the top of the east group.
const table = [
  { name: 'joint1', label: '1', says: 'joint 1', key: '1', group: 'west' },
  { name: 'joint2', label: '2', says: 'joint 2', key: '2', group: 'west' },
  { name: 'joint3', label: '3', says: 'joint 3', key: '3', group: 'west' },
  { name: 'left', label: '◀', says: 'turn left', key: 'ArrowLeft', repeats: true, group: 'west' },
  { name: 'leave', label: 'Esc', says: 'leave armsim', key: 'Escape', group: 'east' },
  { name: 'clamp', label: 'Clamp', says: 'open or close the clamp', key: 'Space', group: 'east' },
  { name: 'right', label: '▶', says: 'turn right', key: 'ArrowRight', repeats: true, group: 'east' },
].map((entry) => ({ ...entry, codes: keyNames[entry.key] }));

export class TouchControls {
  #holds = new Holds();
  // Each finger down on a control, by pointerId: the control it touched.
  #fingers = new Map();
  #joints = [];
  #toggle;
  #send;
  #touchSeen = false;
  #hiddenByUser = false;
  #away = false;
  #ended = false;
  #off = false;

  // `send(codes)` queues codes for the program; `touchSeen`: a touch has
  // been seen already (the one that had the page fetch this module).
  constructor(send, { touchSeen = false } = {}) {
    this.#send = send;
    this.#touchSeen = touchSeen;
    this.#toggle = document.getElementById('controls-toggle');
    const groups = { west: group('west'), east: group('east') };
    for (const entry of table) {
      const button = control(entry);
      if (entry.name.startsWith('joint')) this.#joints.push(button);
      button.addEventListener('pointerdown', (event) => this.#down(event, entry));
      // From the keyboard (Enter or Space on the control with the focus, a
      // click with no pointer): its key once, as a tap.
      button.addEventListener('click', (event) => {
        if (event.detail === 0 && this.shown) this.#send(entry.codes);
      });
      for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
        button.addEventListener(type, (event) => this.#up(event));
      }
      groups[entry.group].append(button);
    }
    const stage = document.getElementById('stage');
    stage.after(groups.west, groups.east);
    for (const element of Object.values(groups)) {
      // No menu on a long press.
      element.addEventListener('contextmenu', (event) => event.preventDefault());
    }
    // Any touch, anywhere but on the toggle, brings the controls back.
    addEventListener('pointerdown', (event) => {
      if (event.pointerType !== 'touch' || this.#toggle.contains(event.target)) return;
      this.#touchSeen = true;
      this.#away = false;
      this.#update();
    }, true);
    this.#toggle.addEventListener('click', (event) => {
      if (event.detail > 0) this.#toggle.blur();
      this.#hiddenByUser = this.shown;
      this.#away = false;
      this.#update();
    });
    matchMedia('(pointer: coarse)').addEventListener('change', () => this.#update());
    this.#update();
  }

  get shown() {
    return this.#touchCapable() && !this.#hiddenByUser && !this.#away && !this.#ended && !this.#off;
  }

  // No controls and no toggle, ever: a page that embeds armsim asked for
  // none.
  turnOff() {
    this.#off = true;
    this.#update();
  }

  // The key whose choice the program has in force (the digit of the joint
  // selected): its control is marked, the others not.
  choose(code) {
    for (const button of this.#joints) button.setAttribute('aria-pressed', String(button.dataset.codes === String(code)));
  }

  // The keyboard or a gamepad is in use.
  stepAside() {
    if (this.#away) return;
    this.#away = true;
    this.#update();
  }

  // Ends every repeat at once: the page lost focus or was hidden.
  letGo() {
    this.#holds.releaseAll();
    for (const button of this.#fingers.values()) button.classList.remove('held');
    this.#fingers.clear();
  }

  // The program has ended: no controls. A new run of it brings them back.
  end() {
    this.#ended = true;
    this.#update();
  }

  begin() {
    this.#ended = false;
    this.#update();
  }

  #touchCapable() {
    return this.#touchSeen || matchMedia('(pointer: coarse)').matches;
  }

  #update() {
    const shown = this.shown;
    if (!shown) this.letGo();
    document.body.classList.toggle('touch', this.#touchCapable());
    document.body.classList.toggle('controls', shown);
    this.#toggle.hidden = !this.#touchCapable() || this.#ended || this.#off;
    // Named by what it does: a pressed state besides would say the
    // opposite of the name.
    this.#toggle.textContent = shown ? 'Hide controls' : 'Show controls';
  }

  #down(event, entry) {
    // No focus, no mouse events made up from the touch, no selection.
    event.preventDefault();
    if (!this.shown || (event.pointerType === 'mouse' && event.button !== 0)) return;
    const button = event.currentTarget;
    button.setPointerCapture(event.pointerId);
    this.#fingers.set(event.pointerId, button);
    button.classList.add('held');
    this.#holds.press(event.pointerId, () => this.#send(entry.codes), entry.repeats);
  }

  #up(event) {
    const button = this.#fingers.get(event.pointerId);
    if (!button) return;
    this.#fingers.delete(event.pointerId);
    this.#holds.release(event.pointerId);
    if (![...this.#fingers.values()].includes(button)) button.classList.remove('held');
  }
}

// A region of its own, named, so that a screen reader can go to it.
function group(name) {
  const element = document.createElement('section');
  element.className = `pad ${name}`;
  element.setAttribute('aria-label', name === 'west' ? 'Touch controls: the joints, turn left' : 'Touch controls: leave, the clamp, turn right');
  return element;
}

function control({ name, label, says, codes }) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = name;
  button.textContent = label;
  button.setAttribute('aria-label', says);
  button.dataset.codes = codes.join(' ');
  return button;
}
