// The page's keys. They come from the plate's one key table (key, action
// name, scope); each feature of the page puts what its actions do into
// keyActions, by the table's names ("help", "view", "trace-next" ...). A key
// acts wherever the focus is, but not behind an open box (the error box, and
// those in keyBoxes), and a letter typed into a text box stays typing; a
// plate-scoped key acts only while the plate has the focus.
import { ask } from "./channel.js";
import { errorBox } from "./errorbox.js";
import { Request } from "./protocol.js";

export const keyActions = {};
export const keyBoxes = [errorBox];

const image = document.getElementById("ImagePaint");
const table = new Map(); // key -> { name, scope }
// Asked again when the plate did not answer: without the table no key acts.
const loadKeys = () => ask({ cmd: Request.Keys }).then((lines) => {
  for (const line of lines.split("\n").filter(Boolean)) {
    const [key, name, scope] = line.split("\t");
    table.set(key, { name, scope });
  }
}, loadKeys);
loadKeys();

const typing = (target) => target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement ||
                           target instanceof HTMLSelectElement;
document.addEventListener("keydown", (event) => {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
    return;
  const binding = table.get(event.key.length === 1 ? event.key.toLowerCase() : event.key);
  const action = binding && keyActions[binding.name];
  if (!action || (binding.scope === "plate" && document.activeElement !== image))
    return;
  if (event.key.length === 1 && typing(event.target))
    return;
  const boxOpen = keyBoxes.some((box) => box.open);
  if (boxOpen && event.key === "Escape")
    return; // the open box closes
  event.preventDefault();
  if (!boxOpen)
    action(event);
});
