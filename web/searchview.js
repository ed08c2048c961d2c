// The search view in the page: its toggle, the one-frame button and the help
// below the window, their keys F1, F2 and F3, and the box with a node's G, H and F at
// the resting pointer. Like every command, the view and the frame go to the
// plate as script lines, so a saved session carries them; the plate says
// whether the view is on and what it knows about a node.
import "./searchview.css";
import { beyondButton as button, make } from "./beyond.js";
import { ask, on, send } from "./channel.js";
import { errorBox } from "./errorbox.js";
import { keyActions, keyBoxes } from "./keys.js";
import { at } from "./pointer.js";
import { Message, Request } from "./protocol.js";
import { pageTexts, tx } from "./texts.js";

const image = document.getElementById("ImagePaint");
const RestDelay = 300; // ms the pointer rests before the box shows

const toggle = button("SearchView", "page.view", "page.view-tip", "F2");
toggle.setAttribute("aria-pressed", "false");
const step = button("StepFrame", "page.step", "page.step-tip", "F3");
const helpButton = pageTexts.bind(button("SearchHelpButton", "?", "page.help-tip", "F1"), { label: "help.title" });

// The help, a box of its own, as the window shows it, with a line on fingers.
const help = document.body.appendChild(make("dialog", { id: "SearchHelp" }));
help.setAttribute("aria-labelledby", "SearchHelpTitle");
help.append(pageTexts.bind(make("h2", { id: "SearchHelpTitle" }), { text: "help.title" }), make("pre", { id: "SearchHelpText" }));
const close = make("form", { method: "dialog" });
close.append(pageTexts.bind(make("button", { id: "SearchHelpClose", value: "ok" }), { text: "page.close" }));
help.append(close);
let helpText = null;
pageTexts.onLanguage(() => { helpText = null; }); // the plate's help in the new language on the next F1
async function showHelp() {
  if (help.open || errorBox.open)
    return;
  if (helpText === null) {
    try {
      helpText = (await ask({ cmd: Request.Help })) + tx("page.help-touch");
    } catch {
      return; // the error box says the plate did not answer
    }
  }
  document.getElementById("SearchHelpText").textContent = helpText;
  help.showModal();
  document.getElementById("SearchHelpClose").focus();
}

// The plate knows whether the view is on: a played script switches it too.
let viewOn = false;
const switchView = () => send(viewOn ? "view plain" : "view search");
on(Message.Face, (m) => {
  if (m.face.view !== viewOn) {
    viewOn = m.face.view;
    toggle.setAttribute("aria-pressed", String(viewOn));
    if (!viewOn)
      hideInfo();
  }
});
on(Message.Picture, () => {
  if (resting)
    askInfo();
});
toggle.addEventListener("click", switchView);
step.addEventListener("click", () => send("step"));
helpButton.addEventListener("click", showHelp);

// F1, F2 and F3, by the key table's names; the help box holds the keys back while it is open.
Object.assign(keyActions, { help: showHelp, view: switchView, step: () => send("step") });
keyBoxes.push(help);

// The box at the resting pointer. The pointer's moves still go to the plate
// as the page sends them; this only looks. While the pointer rests, each
// new picture asks again, as the nodes drift or a frame is stepped.
const info = document.body.appendChild(make("div", { id: "SearchInfo", hidden: true }));
info.setAttribute("role", "tooltip");
let resting = null; // { x, y, clientX, clientY } while the pointer rests on the plate
let restTimer = 0, asking = false;
function hideInfo() {
  clearTimeout(restTimer);
  resting = null;
  info.hidden = true;
}
async function askInfo() {
  if (asking || !resting)
    return;
  asking = true;
  let text;
  try {
    text = await ask({ cmd: Request.SearchInfo, x: resting.x, y: resting.y });
  } catch {
    return; // the error box says so; the next rest asks again
  } finally {
    asking = false;
  }
  if (!resting)
    return;
  info.textContent = text;
  info.style.left = `${resting.clientX + 14}px`;
  info.style.top = `${resting.clientY + 18}px`;
  info.hidden = text === "";
}
image.addEventListener("mousemove", (event) => {
  hideInfo();
  if (!viewOn)
    return;
  const [x, y] = at(event);
  const where = { x, y, clientX: event.clientX, clientY: event.clientY };
  restTimer = setTimeout(() => { resting = where; askInfo(); }, RestDelay);
});
image.addEventListener("mouseleave", hideInfo);
