// Fingers on the plate: a finger moving over it is the mouse moving; a tap
// is the left button, a long press the right one, a tap with two fingers
// the middle one, at the first finger's point. The plate takes every touch,
// so a swipe neither scrolls nor leaves the page.
import { send } from "./channel.js";
import { at, release } from "./pointer.js";

const image = document.getElementById("ImagePaint");
const LongPress = 500; // ms
const TapSlop = 10;    // px on the screen a tap may wander
const fingers = new Map(); // pointerId -> [x, y] on the screen where it went down
let first = null, second = false, pressTimer = 0, spent = false;
const wandered = (event) => {
  const [x, y] = fingers.get(event.pointerId);
  return Math.hypot(event.clientX - x, event.clientY - y) > TapSlop;
};
image.addEventListener("pointerdown", (event) => {
  if (event.pointerType !== "touch")
    return;
  event.preventDefault(); // no mouse events made up from the touch
  fingers.set(event.pointerId, [event.clientX, event.clientY]);
  if (fingers.size > 1) {
    second = true;
    clearTimeout(pressTimer);
    return;
  }
  first = at(event);
  second = spent = false;
  send(`move ${first.join(" ")}`);
  pressTimer = setTimeout(() => {
    spent = true;
    send(`up right ${first.join(" ")}`);
  }, LongPress);
});
image.addEventListener("pointermove", (event) => {
  if (event.pointerType !== "touch" || !fingers.has(event.pointerId))
    return;
  if (wandered(event)) {
    clearTimeout(pressTimer);
    spent = true;
  }
  if (fingers.size === 1)
    send(`move ${at(event).join(" ")}`);
});
const lift = (event, cancelled) => {
  if (event.pointerType !== "touch" || !fingers.has(event.pointerId))
    return;
  fingers.delete(event.pointerId);
  clearTimeout(pressTimer);
  if (fingers.size > 0)
    return;
  if (!spent && !cancelled)
    release(second ? "middle" : "left", first);
  spent = true;
};
image.addEventListener("pointerup", (event) => lift(event, false));
image.addEventListener("pointercancel", (event) => lift(event, true));
