// The ready lessons (docs/lessons/, built into the page as lessons-data.js)
// in a menu below the window: the chosen one plays as an opened script file
// does, asking first when the plate holds nodes. The key l (the key table's
// "lessons") brings the focus to the menu.
import { beyond, make } from "./beyond.js";
import { keyActions } from "./keys.js";
import { Lessons } from "./lessons-data.js";
import { playScript } from "./playback.js";
import { shareKey } from "./sharetexts.js";
import { pageTexts } from "./texts.js";

const label = beyond.appendChild(pageTexts.bind(make("label", { htmlFor: "Lessons" }), { text: shareKey("lessons") }));
label.id = "LessonsLabel";
const select = beyond.appendChild(pageTexts.bind(make("select", { id: "Lessons" }), { title: shareKey("lessonsTitle") }));
select.setAttribute("aria-keyshortcuts", "l");
select.appendChild(pageTexts.bind(make("option", { value: "" }), { text: shareKey("lessonChoose") }));
const titles = Lessons.map((lesson) => select.appendChild(make("option", { value: lesson.name })));
const showTitles = () => Lessons.forEach((lesson, i) => { titles[i].textContent = lesson[pageTexts.language()] || lesson.de; });
showTitles();
pageTexts.onLanguage(showTitles);
select.addEventListener("change", () => {
  const lesson = Lessons.find((l) => l.name === select.value);
  select.value = "";
  if (lesson)
    playScript(new Blob([lesson.script], { type: "text/plain" }));
});
keyActions.lessons = () => select.focus();
// The page fits the window and what lies below it to the screen; it grew.
window.dispatchEvent(new Event("resize"));
