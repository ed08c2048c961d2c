// The tempo in the page: the select "Tempo" below the window's area and the
// key t, both sending `tempo N` or `tempo max` to the plate like every other
// command, so a saved session carries the tempo. The worker paces its free
// frames by it and sleeps between them; the select shows what the plate
// holds, so a played script's tempo shows too.
import { on, send } from "./channel.js";
import { keyActions } from "./keys.js";
import { Message } from "./protocol.js";
import { pageTexts, tx } from "./texts.js";

const Round = ["max", "60", "25", "10", "2"]; // the key's round, as the window's

const label = document.createElement("label");
label.id = "TempoLabel";
label.append(pageTexts.bind(document.createElement("span"), { text: "page.tempo" }), " ");
const select = pageTexts.bind(document.createElement("select"), { title: "page.tempo-tip" });
select.id = "Tempo";
select.setAttribute("aria-keyshortcuts", "t");
const options = [];
const showOptions = () => options.forEach((o) => {
  o.textContent = o.value === "max" ? tx("page.tempo-max") : tx("page.tempo-rate", o.value);
});
// A tempo outside the key's round (a script's `tempo 30`) gets an option of its own.
const option = (value) => {
  options.push(select.appendChild(new Option("", value)));
  showOptions();
};
Round.forEach(option);
pageTexts.onLanguage(showOptions);
label.appendChild(select);
document.getElementById("Beyond").appendChild(label);

const choose = (value) => { if (value !== select.value) { select.value = value; } send(`tempo ${value}`); };
select.addEventListener("change", () => send(`tempo ${select.value}`));
keyActions.tempo = () => choose(Round[(Round.indexOf(select.value) + 1) % Round.length] || "max");

on(Message.Face, (m) => {
  if (m.face.tempo === undefined)
    return;
  const value = m.face.tempo === 0 ? "max" : String(m.face.tempo);
  if (![...select.options].some((o) => o.value === value))
    option(value);
  if (select.value !== value && document.activeElement !== select)
    select.value = value;
});
