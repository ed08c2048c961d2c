// The error box, as the window's: what the plate reports (a refused count,
// a bad line of a played script), a link the page cannot read, and a request
// of the page's that got no answer. The plate holds its frames while it
// shows its own message, until the box is closed, as the window's loop does.
import { on, onNoAnswer, post } from "./channel.js";
import { Message, Request } from "./protocol.js";
import { pageTexts, tx } from "./texts.js";

export const errorBox = document.getElementById("ErrorBox");
const ok = document.getElementById("ErrorOk");
// The box's title is the program's name (the page's own), in the language's words.
const errorTitle = document.getElementById("ErrorTitle"), programName = errorTitle.textContent;
const showErrorTitle = () => { errorTitle.textContent = tx("error.title", programName); };
showErrorTitle();
pageTexts.onLanguage(showErrorTitle);

export function showError(text) {
  // A box already open keeps what it says: the first trouble is the one to read.
  if (errorBox.open)
    return;
  document.getElementById("ErrorText").textContent = text;
  errorBox.showModal();
  ok.focus();
}

on(Message.Error, (m) => showError(m.bad ? tx("script.stops", m.text.trimEnd()) : m.text));
onNoAnswer(() => showError(tx("page.no-answer")));
errorBox.addEventListener("close", () => post({ cmd: Request.ErrorClosed }));
// OK is the box's only control: Tab stays on it, as in the window's box.
errorBox.addEventListener("keydown", (event) => {
  if (event.key === "Tab") {
    event.preventDefault();
    ok.focus();
  }
});
