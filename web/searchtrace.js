// The search step by step in the page: the trace's buttons below the window,
// its keys (n, b, a, e, Escape, o, v, r from the plate's key table), the open
// list as a table, the three rules compared, and the rule the trace follows.
// Every step goes to the plate as a script line (pause, trace K, trace off,
// rule R), so a saved session carries it; the tables only ask the plate
// what its recorded search holds.
import "./searchtrace.css";
import { beyond, beyondButton as button, make } from "./beyond.js";
import { ask, on, send } from "./channel.js";
import { keyActions } from "./keys.js";
import { Message, Request } from "./protocol.js";
import { pageTexts, tx } from "./texts.js";

const MaxRows = 40; // rows of the open list shown, from the entry taken next on
const Unbounded = 2147483647; // a step beyond any search's last: shows the last

const first = pageTexts.bind(button("TraceFirst", "|◀", "page.trace-first-tip", "A"), { label: "page.trace-first" });
const back = button("TraceBack", "page.trace-back", "page.trace-back-tip", "B");
const next = button("TraceNext", "page.trace-next", "page.trace-next-tip", "N");
const last = pageTexts.bind(button("TraceLast", "▶|", "page.trace-last-tip", "E"), { label: "page.trace-last" });
const off = button("TraceOff", "page.trace-off", "page.trace-off-tip", "Escape");
const listButton = button("OpenListButton", "open.title", "page.open-list-tip", "O");
listButton.setAttribute("aria-pressed", "false");
const compareButton = button("CompareButton", "page.compare", "page.compare-tip", "V");
compareButton.setAttribute("aria-pressed", "false");
const ruleLabel = beyond.appendChild(pageTexts.bind(make("label", { htmlFor: "TraceRule" }), { text: "page.rule" }));
ruleLabel.id = "TraceRuleLabel";
const rule = beyond.appendChild(pageTexts.bind(make("select", { id: "TraceRule" }), { title: "compare.choice-tip" }));
const Rules = ["astar", "dijkstra", "greedy"]; // in the order r goes round, as the window's
for (const value of Rules)
  rule.append(pageTexts.bind(make("option", { value }), { text: `rule.${value}` }));

// The tables, below the buttons.
const box = beyond.appendChild(make("div", { id: "TraceBox" }));
const table = (id, caption, headers) => {
  const t = box.appendChild(make("table", { id, hidden: true }));
  t.append(pageTexts.bind(make("caption"), { text: caption }));
  const row = t.appendChild(make("thead")).appendChild(make("tr"));
  for (const h of headers)
    row.append(pageTexts.bind(make("th", { scope: "col" }), { text: h }));
  t.append(make("tbody"));
  return t;
};
const openTable = table("OpenListTable", "open.title", ["open.place", "open.node", "G", "H", "F", "open.parent", "page.hint"]);
const compareTable = table("CompareTable", "compare.title",
                           ["compare.rule", "F", "compare.expanded", "compare.found", "compare.edges", "compare.length"]);
const note = box.appendChild(make("p", { id: "CompareNote", hidden: true }));
// The page fits the window and what lies below it to the screen; it grew.
const refit = () => window.dispatchEvent(new Event("resize"));
refit();

// Where the plate's trace stands, as its face last said.
let face = { trace: -1, last: -1, rule: "astar", paused: false };
function traceTo(which) {
  // The first trace key pauses a running plate, so that the trace stays.
  if (!face.paused) {
    send("pause");
    face.paused = true;
  }
  const tracing = face.trace >= 0;
  const known = face.last >= 0;
  let k;
  if (which === "next")
    k = tracing ? Math.min(face.trace + 1, known ? face.last : Unbounded) : 0;
  else if (which === "back")
    k = Math.max((tracing ? face.trace : (known ? face.last : 0)) - 1, 0);
  else if (which === "first")
    k = 0;
  else
    k = known ? face.last : Unbounded;
  face.trace = k; // a key pressed again before the plate answers goes on from here
  send(`trace ${k}`);
}
function traceOff() {
  if (face.trace >= 0)
    send("trace off");
  face.trace = -1;
}
const chooseRule = (name) => { face.rule = name; send(`rule ${name}`); };
const nextRule = () => chooseRule(Rules[(Rules.indexOf(face.rule) + 1) % Rules.length]);
const toggle = (b, t) => {
  t.hidden = !t.hidden;
  b.setAttribute("aria-pressed", String(!t.hidden));
  if (t === compareTable)
    note.hidden = t.hidden;
  refresh().then(refit);
};

first.addEventListener("click", () => traceTo("first"));
back.addEventListener("click", () => traceTo("back"));
next.addEventListener("click", () => traceTo("next"));
last.addEventListener("click", () => traceTo("last"));
off.addEventListener("click", traceOff);
listButton.addEventListener("click", () => toggle(listButton, openTable));
compareButton.addEventListener("click", () => toggle(compareButton, compareTable));
rule.addEventListener("change", () => chooseRule(rule.value));

Object.assign(keyActions, {
  "trace-next": () => traceTo("next"),
  "trace-back": () => traceTo("back"),
  "trace-first": () => traceTo("first"),
  "trace-last": () => traceTo("last"),
  "trace-off": traceOff,
  "open-list": () => toggle(listButton, openTable),
  "compare": () => toggle(compareButton, compareTable),
  "next-rule": nextRule,
});

// The tables ask the plate anew whenever its face or picture changed, one
// question at a time.
const fill = (t, rows) => {
  const body = t.tBodies[0];
  body.replaceChildren(...rows.map(({ cells, className }) => {
    const tr = make("tr", { className: className || "" });
    for (const [i, c] of cells.entries())
      tr.append(make("td", { textContent: String(c), className: i === cells.length - 1 && t === openTable ? "mark" : "" }));
    return tr;
  }));
};
let asking = false, again = false;
async function refresh() {
  if (asking) {
    again = true;
    return;
  }
  asking = true;
  try {
    await fillTables();
  } catch {
    // the error box says the plate did not answer; the next change asks again
  }
  asking = false;
  if (again) {
    again = false;
    refresh();
  }
}
async function fillTables() {
  if (!openTable.hidden) {
    const t = await ask({ cmd: Request.OpenTable, rows: MaxRows });
    openTable.caption.textContent = !t.ran ? tx("page.open-none")
      : tx("page.open-caption", t.step, t.last, t.count, t.count > MaxRows ? tx("page.open-first", MaxRows) : "");
    fill(openTable, t.rows.map(([place, node, g, h, f, parent, isNext, ties]) => ({
      cells: [place, node, g, h, f, parent < 0 ? "–" : parent, isNext ? tx("open.next") : ties ? tx("open.ties") : ""],
      className: isNext ? "next" : "",
    })));
  }
  if (!compareTable.hidden) {
    const c = await ask({ cmd: Request.Compare });
    const orders = { astar: "G + H", dijkstra: "G", greedy: "H" };
    fill(compareTable, c.rules.map((r) => ({
      cells: [r.caption, orders[r.name], r.expanded, tx(r.found ? "compare.yes" : "compare.no"), r.found ? r.edges : "–", r.found ? r.length : "–"],
      className: r.name === face.rule ? "next" : "",
    })));
    note.textContent = c.note;
  }
}

on(Message.Face, (m) => {
  face = { trace: m.face.trace, last: m.face.last, rule: m.face.rule, paused: m.face.paused };
  rule.value = face.rule;
  refresh();
});
on(Message.Picture, () => {
  if (!openTable.hidden || !compareTable.hidden)
    refresh();
});
