// The plate by keyboard in the page: the plate image joins the tab order at
// its end; while it has the focus the arrows move the keyboard's cursor from
// node to node and s, z and k (the key table's cursor-start, cursor-goal,
// cursor-node) pick at it as the left, right and middle buttons do. A pick is
// the button's own `up` line at the cursor's node, so it moves no pointer and
// a saved session carries it. The cursor's node is announced: its number, and
// G, H and F while the search view is on.
import "./platekeys.css";
import { ask, on } from "./channel.js";
import { keyActions } from "./keys.js";
import { isGuessing } from "./pointer.js";
import { Message, Request } from "./protocol.js";

const image = document.getElementById("ImagePaint");
const form = document.getElementById("MovePlate");

// Last in the document's order, where the tab order wants it; its place on
// the screen stays the image's own in the group box.
const group = image.parentElement;
image.style.left = `${group.offsetLeft + image.offsetLeft}px`;
image.style.top = `${group.offsetTop + image.offsetTop}px`;
form.appendChild(image);
image.tabIndex = 0;
image.setAttribute("aria-keyshortcuts", "ArrowLeft ArrowRight ArrowUp ArrowDown s z k");
// A click of any button on the plate leaves the focus where it was, as in the window.
image.addEventListener("mousedown", (event) => event.preventDefault());

// What a screen reader says of the cursor's node, outside the window's area.
const said = document.getElementById("Stage").parentElement.appendChild(document.createElement("div"));
said.id = "PlateCursorInfo";
said.className = "offscreen";
said.setAttribute("role", "status");
said.setAttribute("aria-live", "polite");

let focused = false;
const cursor = async (message) => {
  let text;
  try {
    text = await ask({ cmd: Request.Cursor, shown: focused, ...message });
  } catch {
    return ""; // the error box says the plate did not answer
  }
  if (focused && said.textContent !== text)
    said.textContent = text;
  return text;
};
image.addEventListener("focus", () => { focused = true; cursor({}); });
image.addEventListener("blur", () => { focused = false; cursor({}); });

const Arrows = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };
image.addEventListener("keydown", (event) => {
  const move = Arrows[event.key];
  if (move === undefined || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
    return;
  event.preventDefault(); // the page does not scroll
  cursor({ move });
});
// During the prediction game the left button guesses (pointer.js), and so does s.
keyActions["cursor-start"] = () => cursor({ pick: isGuessing() ? "guess" : "left" });
keyActions["cursor-goal"] = () => cursor({ pick: "right" });
keyActions["cursor-node"] = () => cursor({ pick: "middle" });

// The figures change under a resting cursor as the plate runs: say them
// again when the view is switched.
let viewOn = false;
on(Message.Face, (m) => {
  if (m.face.view !== viewOn) {
    viewOn = m.face.view;
    if (focused)
      cursor({});
  }
});
