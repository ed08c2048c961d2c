// The row below the window, where the page's own features put their
// controls: an element made at once, and a button with its texts and keys.
import { pageTexts } from "./texts.js";

export const beyond = document.getElementById("Beyond");
export const make = (tag, props) => Object.assign(document.createElement(tag), props);
// caption and title are keys of the catalogue (a text that is none shows as it is).
export function beyondButton(id, caption, title, keys) {
  const b = beyond.appendChild(pageTexts.bind(make("button", { id, type: "button" }), { text: caption, title }));
  b.setAttribute("aria-keyshortcuts", keys);
  return b;
}
