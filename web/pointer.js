// The mouse on the plate: positions in image pixels, whatever the scale the
// page shows it at; a button's release acts, the move resumes. While the
// prediction game is on, the left button guesses.
import { send } from "./channel.js";

const image = document.getElementById("ImagePaint");
const buttons = ["left", "middle", "right"];

// The image pixel under a pointer event.
export function at(event) {
  const box = image.getBoundingClientRect();
  return [Math.floor((event.clientX - box.left) * image.width / box.width),
          Math.floor((event.clientY - box.top) * image.height / box.height)];
}

let guessing = false;
export const setGuessing = (on) => { guessing = on; };
export const isGuessing = () => guessing;

// A button let go at an image pixel.
export const release = (button, point) =>
  send(button === "left" && guessing ? `guess ${point.join(" ")}` : `up ${button} ${point.join(" ")}`);

image.addEventListener("mousemove", (event) => send(`move ${at(event).join(" ")}`));
image.addEventListener("mouseup", (event) => {
  const button = buttons[event.button];
  if (button)
    release(button, at(event));
});

for (const element of [image, document.getElementById("Button2")]) {
  element.addEventListener("contextmenu", (event) => event.preventDefault());
  // The middle button neither scrolls nor pastes here.
  element.addEventListener("mousedown", (event) => { if (event.button === 1) event.preventDefault(); });
}
