// The window's own controls: the buttons, the count box and the three scroll
// bars, each a line of the replay script to the plate. Buttons act on a click
// by mouse or keyboard; Attract/Repel on the release of any mouse button and
// never from the keyboard.
import { send } from "./channel.js";
import { makeBar } from "./scrollbar.js";

const $ = (id) => document.getElementById(id);
const countBox = $("Edi_NrRed");

// The count box's text as the plate last got it from this page, so a
// script's text line shows in the box and the page's own do not echo.
let sentText = countBox.value;
let shownText = sentText;
export function showCountText(text) {
  if (text === shownText)
    return;
  shownText = text;
  if (text !== sentText)
    countBox.value = sentText = text;
}

$("Button_Create").addEventListener("click", () => {
  const count = countBox.value;
  if (count !== sentText)
    send(`text ${sentText = count}`);
  send("create");
});
$("Button_Delete").addEventListener("click", () => send("delete"));
$("ButtonPause").addEventListener("click", () => send("pause"));
$("Button2").addEventListener("mouseup", () => send("toggle"));

// The bars, by the word of their script line: every move is `WORD POSITION`.
const bars = {};
for (const element of document.querySelectorAll(".scrollbar")) {
  const word = element.dataset.bar;
  bars[word] = makeBar(element, (position) => send(`${word} ${position}`));
}
// The plate says where its bars are: a played script moves them too.
export function showBars(faceBars) {
  for (const [word, state] of Object.entries(faceBars)) {
    Object.assign(bars[word], state);
    bars[word].show();
  }
}
$("ScrollBar1").focus(); // the window's first focus
