// The ready lessons (docs/lessons/, built into the page as window.plateLessons)
// in a menu below the window: the chosen one plays as an opened script file
// does, asking first when the plate holds nodes. The key l (the key table's
// "lessons") brings the focus to the menu.
"use strict";
(() => {
  const { make, shareText, shareLanguage } = window.plateFace;
  const keyActions = window.plateFace.keyActions = window.plateFace.keyActions || {};
  const beyond = document.getElementById("Beyond");
  const label = beyond.appendChild(make("label", { htmlFor: "Lessons", textContent: shareText("lessons") + " " }));
  label.id = "LessonsLabel";
  const select = beyond.appendChild(make("select", { id: "Lessons", title: shareText("lessonsTitle") }));
  select.setAttribute("aria-keyshortcuts", "l");
  select.appendChild(make("option", { value: "", textContent: shareText("lessonChoose") }));
  for (const lesson of window.plateLessons)
    select.appendChild(make("option", { value: lesson.name, textContent: lesson[shareLanguage()] || lesson.de }));
  select.addEventListener("change", () => {
    const lesson = window.plateLessons.find((l) => l.name === select.value);
    select.value = "";
    if (lesson)
      window.platePlayScript(new Blob([lesson.script], { type: "text/plain" }));
  });
  keyActions.lessons = () => select.focus();
  // The page fits the window and what lies below it to the screen; it grew.
  window.dispatchEvent(new Event("resize"));
})();
