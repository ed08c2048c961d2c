// A script opened or dropped on the page, played as every runner plays one:
// from the program's start, on a fresh plate with the random source as at
// start. The page says so before a plate that holds nodes is replaced. The
// worker plays it in slices, so the page stays responsive; below the window
// the page shows how far it is ("Zeile K von N"), and the stop button or
// Escape ends it, leaving the plate as that line left it. Pause holds the
// script while it plays, and the plate never sees that click.
import "./playback.css";
import { beyond, make } from "./beyond.js";
import { on, post } from "./channel.js";
import { errorBox } from "./errorbox.js";
import { Message, Request } from "./protocol.js";
import { pageTexts, tx } from "./texts.js";

const bar = beyond.appendChild(make("span", { id: "Playback", hidden: true }));
const progress = bar.appendChild(make("span", { id: "PlayProgress" }));
progress.setAttribute("role", "status");
const stop = bar.appendChild(pageTexts.bind(make("button", { id: "PlayStop", type: "button" }),
                                            { text: "page.play-stop", title: "page.play-stop-tip" }));
stop.setAttribute("aria-keyshortcuts", "Escape");

// Asked before a plate that holds nodes is replaced.
const confirm = document.body.appendChild(make("dialog", { id: "PlayConfirm" }));
confirm.setAttribute("aria-labelledby", "PlayConfirmText");
confirm.appendChild(pageTexts.bind(make("p", { id: "PlayConfirmText" }), { text: "page.play-confirm" }));
const form = confirm.appendChild(make("form", { method: "dialog" }));
form.appendChild(pageTexts.bind(make("button", { id: "PlayReplace", value: "replace" }), { text: "page.play-replace" }));
form.appendChild(pageTexts.bind(make("button", { id: "PlayCancel", value: "cancel" }), { text: "page.play-cancel" }));

let nodes = 0;      // on the plate now, as the face last said
let playing = false;
on(Message.Face, (m) => { nodes = m.face.nodes; });
on(Message.Progress, (m) => {
  playing = m.playing;
  bar.hidden = !m.playing;
  progress.textContent = tx(m.held ? "page.play-line-held" : "page.play-line", m.line, m.lines) + " ";
});
on(Message.Played, () => {
  playing = false;
  bar.hidden = true;
});

const stopPlaying = () => post({ cmd: Request.StopPlay });
stop.addEventListener("click", stopPlaying);
document.addEventListener("keydown", (event) => {
  // Escape closes an open box first, as it always does.
  if (event.key === "Escape" && playing && !errorBox.open && !document.querySelector("dialog[open]")) {
    event.preventDefault();
    stopPlaying();
  }
});

const start = (bytes) => {
  bar.hidden = false;
  progress.textContent = tx("page.play-new") + " ";
  post({ cmd: Request.Play, bytes }, [bytes]);
};
// Every opened or dropped file, lesson and linked script comes here. Its
// bytes are read at once: the file may be gone by the time the user has answered.
export async function playScript(file) {
  const bytes = await file.arrayBuffer();
  if (nodes === 0) {
    start(bytes);
    return;
  }
  confirm.returnValue = "";
  confirm.addEventListener("close", () => {
    if (confirm.returnValue === "replace")
      start(bytes);
  }, { once: true });
  confirm.showModal();
  document.getElementById("PlayReplace").focus();
}
