// The paint loop: the newest finished frame from the worker goes on the
// canvas at each display refresh, and its buffer goes back for the next one.
// The worker paces its pictures by the refreshes the page tells it of.
import { on, post } from "./channel.js";
import { Message, Request } from "./protocol.js";

const image = document.getElementById("ImagePaint");
const context = image.getContext("2d");

// Frames that the page has been handed but not painted yet: only the newest counts.
let waiting = null; // { buffer, width, height, serial }
let paintedSerial = 0;
const paintedWaiters = []; // [serial, resolve]

let refreshes = 0, paints = 0, paintMs = 0, passedOver = 0; // for the paint benchmark
// The display's refresh interval, smoothed, and the last refresh: the worker
// paces its pictures by them.
let refreshMs = 1000 / 60, lastRefresh = 0;
const pace = () => ({ refreshMs, refreshAt: performance.timeOrigin + lastRefresh });
let timeline = null; // for the paint benchmark: [when, painted] of each refresh
function paint(now) {
  requestAnimationFrame(paint);
  ++refreshes;
  if (timeline)
    timeline.push([performance.timeOrigin + performance.now(), waiting ? 1 : 0]);
  if (lastRefresh && now - lastRefresh < 100)
    refreshMs += (now - lastRefresh - refreshMs) / 8;
  lastRefresh = now;
  if (!waiting)
    return;
  ++paints;
  const { buffer, width, height, serial } = waiting;
  waiting = null;
  const begun = performance.now();
  context.putImageData(new ImageData(new Uint8ClampedArray(buffer), width, height), 0, 0);
  paintMs += performance.now() - begun;
  paintedSerial = serial;
  // The buffer goes back for the next frame, and with it the leave to send one.
  post({ cmd: Request.Ready, buffer, painted: true, ...pace() }, [buffer]);
  for (let i = paintedWaiters.length - 1; i >= 0; --i)
    if (paintedWaiters[i][0] <= paintedSerial)
      paintedWaiters.splice(i, 1)[0][1]();
}
requestAnimationFrame(paint);

on(Message.Picture, (m) => {
  // A newer frame passes over the one still waiting: its buffer goes back unpainted.
  if (waiting) {
    ++passedOver;
    post({ cmd: Request.Ready, buffer: waiting.buffer, painted: false, ...pace() }, [waiting.buffer]);
  }
  waiting = m;
});

// For the tests and the paint benchmark: once the picture of serial is on the canvas.
export const painted = (serial) =>
  paintedSerial >= serial ? Promise.resolve() : new Promise((resolve) => paintedWaiters.push([serial, resolve]));
// Display refreshes and paints so far.
export const paintCounts = () => ({ refreshes, paints, paintMs, passedOver });
// Starts (true) or ends (false) recording [when, painted] of each refresh;
// gives what was recorded until now.
export function recordRefreshes(on) {
  const recorded = timeline;
  timeline = on ? [] : null;
  return recorded;
}
