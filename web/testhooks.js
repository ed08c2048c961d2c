// What the browser tests and the paint benchmark drive the page by, in the
// test build of the page only: hold the free-running frames, run exactly K
// of them and wait until the last one is on the canvas, count the frames run
// so far, read the plate as the script runner's dump prints it, and make the
// worker leave one request without an answer.
import { ask, on, send, setAnswerTimeout } from "./channel.js";
import { MaxScriptBytes, makeLink, opened } from "./link.js";
import { paintCounts, painted, recordRefreshes } from "./paint.js";
import { Message, Request } from "./protocol.js";

const playedWaiters = []; // until a script has played
on(Message.Played, () => {
  for (const resolve of playedWaiters.splice(0))
    resolve();
});

window.plateTest = {
  hold: (on) => ask({ cmd: Request.Hold, on }),
  frameCount: () => ask({ cmd: Request.Count }),
  // Display refreshes and paints so far, with the worker's frames.
  paintCount: () => ask({ cmd: Request.Count }).then((frames) => ({ ...paintCounts(), frames })),
  // Starts (true) or ends (false) recording when the worker had new
  // pictures and when the page refreshed and painted; ending gives both.
  paintTimeline: async (on) => {
    const pictures = await ask({ cmd: Request.Timeline, on });
    return { pictures, refreshes: recordRefreshes(on) };
  },
  dump: () => ask({ cmd: Request.Dump }),
  frames: async (k) => painted(await ask({ cmd: Request.Frames, k })),
  ready: () => ask({ cmd: Request.Count }).then(() => true),
  line: (line) => { send(line); return ask({ cmd: Request.Count }); },
  played: () => new Promise((resolve) => playedWaiters.push(resolve)),
  session: () => ask({ cmd: Request.Session }).then((bytes) => new TextDecoder().decode(bytes)),
  // The next request of that cmd (a Request word) gets no answer, and the
  // page waits timeoutMs for any answer from now on.
  dropAnswer: (cmd, timeoutMs) => {
    setAnswerTimeout(timeoutMs);
    return ask({ cmd: Request.DropAnswer, of: cmd });
  },
  requests: Request,
};

// The plate passed on by link.
window.plateLink = { make: makeLink, opened: () => opened, MaxScriptBytes };
