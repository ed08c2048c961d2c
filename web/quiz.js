// The prediction game in the page: the button "Vorhersage" below the window
// and the key q (the plate's key table) start and end it; while it is on, a
// left click or a tap on the plate is a guess (pointer.js sends `guess X Y`
// instead of `up left X Y`), so a saved session carries every guess. The box
// below the buttons shows what the game says after each guess and the
// score, with "Neu starten" (quiz on again). Its captions come from the
// catalogues ("quiz." keys); the answers from the plate, which decides everything.
import "./quiz.css";
import { beyond, beyondButton as button, make } from "./beyond.js";
import { on, send } from "./channel.js";
import { keyActions } from "./keys.js";
import { setGuessing } from "./pointer.js";
import { Message } from "./protocol.js";
import { pageTexts } from "./texts.js";


const toggle = button("QuizButton", "quiz.caption", "quiz.start-tip", "Q");
toggle.setAttribute("aria-pressed", "false");
const box = beyond.appendChild(make("div", { id: "QuizBox", hidden: true }));
const said = box.appendChild(make("p", { id: "QuizSaid" }));
said.setAttribute("role", "status");
said.setAttribute("aria-live", "polite");
const score = box.appendChild(make("span", { id: "QuizScore" }));
const restart = box.appendChild(make("button", { id: "QuizRestart", type: "button" }));
pageTexts.bind(restart, { text: "quiz.restart" });

// On as the page last asked, until the plate says otherwise: a click right
// after the button is already a guess.
let gameOn = false;
const set = (value) => {
  gameOn = value;
  setGuessing(value);
  toggle.setAttribute("aria-pressed", String(value));
};
const start = () => { set(true); send("quiz on"); };
const flip = () => {
  if (gameOn) {
    set(false);
    send("quiz off");
  } else
    start();
};
toggle.addEventListener("click", flip);
restart.addEventListener("click", start);
keyActions.quiz = flip;
// The page fits the window and what lies below it to the screen; it grew.
const refit = () => window.dispatchEvent(new Event("resize"));

on(Message.Face, (m) => {
  if (!m.face.quiz)
    return;
  const q = m.face.quiz;
  if (q.on !== gameOn)
    set(q.on);
  if (said.textContent !== q.said)
    said.textContent = q.said;
  if (score.textContent !== q.score)
    score.textContent = q.score;
  if (box.hidden && (q.on || q.said)) {
    box.hidden = false;
    refit();
  }
});
