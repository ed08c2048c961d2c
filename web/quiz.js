// The prediction game in the page: the button "Vorhersage" below the window
// and the key q (the plate's key table) start and end it; while it is on, a
// left click or a tap on the plate is a guess (page.js sends `guess X Y`
// instead of `up left X Y`), so a saved session carries every guess. The box
// below the buttons shows what the game says after each guess and the
// score, with "Neu starten" (quiz on again). Its captions come from the
// catalogues ("quiz." keys); the answers from the plate, which decides everything.
"use strict";
(() => {
  const { worker, send, ask, make, beyondButton: button } = window.plateFace;
  const keyActions = window.plateFace.keyActions = window.plateFace.keyActions || {};
  const beyond = document.getElementById("Beyond");

  const style = document.createElement("style");
  style.textContent = `
  #QuizBox { flex: 0 0 100%; font: 14px Tahoma, "Liberation Sans", "DejaVu Sans", sans-serif; margin: 4px 0;
             padding: 6px 8px; border: 1px solid #808080; background: #fffbe6; color: #000000; }
  #QuizSaid { margin: 0 0 6px 0; white-space: pre-wrap; }
  #QuizScore { font-weight: bold; margin-right: 8px; }
  #QuizBox button { font: 12px Tahoma, "Liberation Sans", "DejaVu Sans", sans-serif; height: 24px; padding: 0 8px; }`;
  document.head.appendChild(style);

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
  let on = false;
  const set = (value) => {
    on = value;
    window.plateFace.guessing = value;
    toggle.setAttribute("aria-pressed", String(value));
  };
  const start = () => { set(true); send("quiz on"); };
  const flip = () => {
    if (on) {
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

  worker.addEventListener("message", (event) => {
    const m = event.data;
    if (m.type !== "face" || !m.face.quiz)
      return;
    const q = m.face.quiz;
    if (q.on !== on)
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
})();
