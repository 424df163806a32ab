// armsim inside another page: an <iframe> whose address says what the
// embedding wants, and the messages between the page and its host.
//
//   <iframe src="https://armsim.example/?embed&then=end&loop&host=https://course.example#keys=...">
//
// The query says how the page behaves (embeddingOf below); the fragment is a
// share link's, the session to play. Nothing is taken from the visitor
// before a click or a tap inside the frame: no key, no gamepad button, no
// focus.
//
// The host talks with postMessage, and only a host whose origin the address
// names (host=ORIGIN, one or more) is heard or told anything: a message from
// any other window or origin is dropped unread, and the page's own messages
// are posted to the named origins alone, never to '*'. An address that
// names no host has no messages at all.
//
//   host -> armsim  { armsim: 'keys', codes: [0, 77] }   key codes, as typed
//                   { armsim: 'pose' }                    asks for the pose
//   armsim -> host  { armsim: 'pose', pose: {...} }       the answer
//                   { armsim: 'frame', frame: n }         frame n is on view
//                   { armsim: 'played' }                  the session has played
//                   { armsim: 'ended' }                   the program has ended

// The most codes one message may carry: a session file's worth of keys is
// for the fragment, not for messages.
export const mostCodes = 1024;

// What the address `search` (location.search) asks of an embedded page, or
// null where it is no embedding (no `embed`):
//   pace=recorded|instant  the session at its pace (the default) or at once
//   then=keyboard|end      after it the visitor has the keys (the default),
//                          or the session only plays and the program ends
//   controls=show|hide     the touch controls (shown on touch devices)
//   bar=show|hide          the bar under the picture
//   loop                   the session starts again once the program ends
//   host=ORIGIN            an origin whose page may talk with this one
// `problems`: what the address says that means nothing, in words.
export function embeddingOf(search) {
  const query = new URLSearchParams(search);
  if (!query.has('embed')) return null;
  const problems = [];
  const choice = (name, values) => {
    const value = query.get(name);
    if (value === null) return values[0];
    if (values.includes(value)) return value;
    problems.push(`${name}=${value} is none of ${values.join(', ')}`);
    return values[0];
  };
  const hosts = [];
  for (const value of query.getAll('host')) {
    const origin = originOf(value);
    if (origin === null) problems.push(`host=${value} is no origin (https://name or http://name:port)`);
    else if (!hosts.includes(origin)) hosts.push(origin);
  }
  return {
    speed: choice('pace', ['recorded', 'instant']) === 'recorded' ? 1 : 0,
    thenKeyboard: choice('then', ['keyboard', 'end']) === 'keyboard',
    controls: choice('controls', ['show', 'hide']) === 'show',
    bar: choice('bar', ['show', 'hide']) === 'show',
    loop: query.has('loop'),
    hosts,
    problems,
  };
}

// `text` where it is an origin as the browser writes one (scheme, host,
// port if not the scheme's own; no path, no user), else null.
function originOf(text) {
  let url;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
  return url.origin === text.replace(/\/$/, '') ? url.origin : null;
}

// A host's message, checked: { keys: [codes] }, { pose: true }, or null for
// anything else.
export function readMessage(data) {
  if (data === null || typeof data !== 'object') return null;
  if (data.armsim === 'pose') return { pose: true };
  if (data.armsim !== 'keys' || !Array.isArray(data.codes) || data.codes.length > mostCodes) return null;
  if (!data.codes.every((code) => Number.isInteger(code) && code >= 0 && code <= 255)) return null;
  return { keys: data.codes };
}

// The page's side of the conversation with the host, in the parent window;
// `hear(message)` takes each message of a named host, read by readMessage.
export class Host {
  #hosts;
  #parent;

  constructor(hosts, hear, { window: own = globalThis.window } = {}) {
    this.#hosts = hosts;
    this.#parent = own.parent !== own ? own.parent : null;
    if (this.#parent === null || hosts.length === 0) return;
    own.addEventListener('message', (event) => {
      if (event.source !== this.#parent || !hosts.includes(event.origin)) return;
      const message = readMessage(event.data);
      if (message !== null) hear(message);
    });
  }

  // Posts `message` ({ armsim: 'frame', frame: 2 }) to the host, where the
  // page in the parent window is of a named origin: the browser delivers it
  // to none other.
  tell(message) {
    if (this.#parent === null) return;
    for (const origin of this.#hosts) this.#parent.postMessage(message, origin);
  }
}
