// The browser test: drives the page in headless Chromium or Firefox, opened
// from disk as a user would, and checks what the window does: layout, focus
// and tab order, every command by mouse and keyboard, the scroll bars, the
// error box holding the frames, what a screen reader finds, fingers and
// screens of every size, a saved session replaying to the same plate, the
// page staying responsive through a frame that takes seconds, and the first
// frames of a fixed scenario giving the same pixels as plate-replay's snapshot.
//
//   node web/browser-test.mjs build-web/astar-graph-test.html build/plate-replay [chromium|firefox]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";
import { launchBrowser } from "./launch-browser.mjs";

const [pagePath, replayPath, browserName = "chromium"] = process.argv.slice(2);
if (!pagePath || !replayPath || !["chromium", "firefox"].includes(browserName)) {
  console.error("usage: node browser-test.mjs PAGE.html PLATE-REPLAY [chromium|firefox]");
  process.exit(2);
}
const pageUrl = pathToFileURL(resolve(pagePath)).href;
// The node runner is built beside the page.
const nodeRunner = join(dirname(resolve(pagePath)), "plate-replay.js");

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

let failures = 0;
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok || !detail ? "" : `: ${detail}`}`);
  if (!ok)
    ++failures;
}
function equal(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  check(a === e, what, `got ${a}, expected ${e}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every check runs in both browsers.
const browser = await launchBrowser(browserName);
console.log(`browser: ${await browser.version()}`);

// 792 wide: the window at its designed size, pixel for pixel.
async function openPage(width = 792, height = 700, mobile = false, hash = "") {
  const page = await browser.newPage();
  page.on("pageerror", (error) => check(false, "the page runs without a script error", error.message));
  await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile });
  await page.goto(pageUrl + hash);
  await page.waitForFunction(() => window.plateTest !== undefined);
  await page.evaluate(() => { window.$click = (id) => document.getElementById(id).click(); });
  await page.evaluate(() => plateTest.ready());
  return page;
}

const text = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);
const background = (page) => page.$eval("#MovePlate", (e) => getComputedStyle(e).backgroundColor);
const frameCount = (page) => page.evaluate(() => plateTest.frameCount());
const BLACK = "rgb(0, 0, 0)", RED = "rgb(255, 0, 0)";

// The dump's "plate" line as an object, and its node lines' positions.
async function plate(page) {
  const dump = await page.evaluate(() => plateTest.dump());
  const fields = Object.fromEntries(dump.split("\n")[0].split(" ").slice(1).map((f) => f.split("=")));
  fields.nodeAt = dump.split("\n").filter((l) => l.startsWith("node ")).map((l) => {
    const [, x, y] = l.match(/ x=(-?\d+) y=(-?\d+)/);
    return [Number(x), Number(y)];
  });
  return fields;
}

async function waitFor(page, what, predicate, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await predicate())
      return true;
    if (Date.now() > end) {
      check(false, what, "timed out");
      return false;
    }
    await sleep(20);
  }
}

// Types a count over the box's whole text, as a user who selected it first.
async function typeCount(page, count) {
  await page.click("#Edi_NrRed");
  await page.$eval("#Edi_NrRed", (e) => e.select());
  await page.keyboard.type(count);
}

// Where a point of the plate image lies on the page.
// Where the plate's point (x, y) stands on the screen: the page may be scaled
// to fit the screen, and the box is the scaled one.
async function imagePoint(page, x, y) {
  const image = await page.$("#ImagePaint");
  const box = await image.boundingBox();
  const [width, height] = await image.evaluate((e) => [e.offsetWidth, e.offsetHeight]);
  return [box.x + (x * box.width) / width, box.y + (y * box.height) / height];
}

async function framesRun(page, ms) {
  const before = await frameCount(page);
  await sleep(ms);
  return (await frameCount(page)) - before;
}

// ---- Screen readers ----------------------------------------------------------

// No serious or critical axe-core finding in the page as it stands; colour
// contrast aside, the colours being the window's.
async function accessible(page, state) {
  if (!(await page.evaluate(() => typeof axe !== "undefined")))
    await page.addScriptTag({ content: axeSource });
  const findings = await page.evaluate(async () => (await axe.run(document)).violations
    .filter((v) => (v.impact === "serious" || v.impact === "critical") && v.id !== "color-contrast")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
  equal(findings, [], `no serious axe-core finding ${state}`);
}

// The status is announced once per change: it is a polite live region whose
// text is only touched when it changes, whatever else the plate shows anew.
async function liveRegion() {
  const page = await openPage();
  await page.click("#Button_Create");
  await waitFor(page, "a path is found at 40 nodes", async () => (await text(page, "Lbl_Pfad")) === "Pfad erstellt");
  equal(await page.$eval("#Lbl_Pfad", (e) => [e.getAttribute("role"), e.getAttribute("aria-live")]),
        ["status", "polite"], "the status caption is a polite live region");
  await page.evaluate(() => {
    window.statusChanges = [];
    new MutationObserver(() => statusChanges.push(document.getElementById("Lbl_Pfad").textContent))
      .observe(document.getElementById("Lbl_Pfad"), { childList: true, characterData: true, subtree: true });
  });
  await page.evaluate(() => plateTest.hold(true));
  const before = await text(page, "Lbl_Pfad");
  await page.focus("#ScrollBar1");
  for (let i = 0; i < 3; ++i)
    await page.keyboard.press("ArrowRight");
  await page.evaluate(() => plateTest.ready());
  await sleep(100);
  equal(await page.evaluate(() => statusChanges), [], "other captions changing leave the status unannounced");
  await page.click("#Button_Delete"); // the goal goes with the newest ten
  await page.evaluate(() => plateTest.frames(1));
  const changes = await page.evaluate(() => statusChanges);
  equal([before, changes], ["Pfad erstellt", ["kein Pfad möglich!"]], "a lost path is announced once");
  const description = await page.$eval("#ImagePaint", (e) => [e.getAttribute("role"), e.getAttribute("aria-label")]);
  equal(description, ["img", `Graph mit ${await text(page, "Label2")} Knoten, kein Pfad`],
        "the plate is an image described by its node count and path");
  await page.close();
}

// ---- The window: layout, captions, tab order -------------------------------

// The window's component table (facsSteer/window.tsv), from which the page's
// markup is made, each row by its header's column names ("-" is empty), and
// the German catalogue its captions are keys of.
const windowTable = readFileSync(new URL("../facsSteer/window.tsv", import.meta.url), "utf8").split("\n");
const windowColumns = windowTable.find((l) => l.startsWith("# name\t")).slice(2).split("\t");
const components = windowTable.filter((l) => l && !l.startsWith("#")).map((l) =>
  Object.fromEntries(l.split("\t").map((value, i) => [windowColumns[i], value === "-" ? "" : value])));
const row = Object.fromEntries(components.map((c) => [c.name, c]));
const german = new Map(readFileSync(new URL("../texts/de.txt", import.meta.url), "utf8").split("\n")
  .filter((l) => / = /.test(l) && !l.startsWith("#")).map((l) => [l.slice(0, l.indexOf(" = ")), l.slice(l.indexOf(" = ") + 3)]));
// A component's place within the window's client area: its own within its
// parent, and its parents'.
function placeOf(c) {
  const [left, top] = [Number(c.left), Number(c.top)];
  if (!c.parent || c.kind === "window")
    return [left, top];
  const [parentLeft, parentTop] = row[c.parent].kind === "window" ? [0, 0] : placeOf(row[c.parent]);
  return [parentLeft + left, parentTop + top];
}
const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
// The designed tab order: within each parent by the places of the table, a
// group box's controls where the box stands; the plate joins at the end.
function tabOrder(parent) {
  return components.filter((c) => c.parent === parent && c.tab !== "").sort((a, b) => a.tab - b.tab)
    .flatMap((c) => (c.kind === "groupbox" ? tabOrder(c.name) : [c.name]));
}
// What the plate writes into labels as it starts: the bars' positions and its status.
const writtenAtStart = { Label_Radius: "0", LabelDistRed: "115", Lbl_RepelDistRot: "30", Lbl_Pfad: "kein Pfad möglich!" };

async function layout(page) {
  const form = components[0];
  equal(await page.title(), german.get(form.caption), "the page's title is the window's caption");
  const designed = components.filter((c) => !["label", "events"].includes(c.kind))
    .map((c) => [c.name, ...placeOf(c), Number(c.width), Number(c.height)]);
  const boxes = await page.evaluate((ids) => {
    const client = document.getElementById("MovePlate").getBoundingClientRect();
    return ids.map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [id, r.left - client.left, r.top - client.top, r.width, r.height];
    });
  }, designed.map((d) => d[0]));
  equal(boxes, designed, "every control at its designed place and size");

  const labels = components.filter((c) => c.kind === "label")
    .map((c) => [c.name, ...placeOf(c), writtenAtStart[c.name] ?? (c.caption ? german.get(c.caption) : c.text)]);
  const shown = await page.evaluate((ids) => {
    const client = document.getElementById("MovePlate").getBoundingClientRect();
    return ids.map((id) => {
      const e = document.getElementById(id), r = e.getBoundingClientRect();
      return [id, r.left - client.left, r.top - client.top, e.textContent];
    });
  }, labels.map((l) => l[0]));
  equal(shown, labels, "every label at its place with its caption at start");
  equal(await page.evaluate((ids) => ids.map((id) => getComputedStyle(document.getElementById(id)).color),
                            components.filter((c) => c.colour && c.kind !== "window").map((c) => c.name)),
        components.filter((c) => c.colour && c.kind !== "window").map((c) => rgb(c.colour)),
        "every label and group box in its colour: the status starts red");
  equal(await page.evaluate((ids) => ids.map((id) => getComputedStyle(document.getElementById(id)).fontSize),
                            components.filter((c) => c.font).map((c) => c.name)),
        components.filter((c) => c.font).map((c) => `${c.font.split(" ")[0]}px`), "every text at its designed size");
  equal(await background(page), BLACK, "the window starts black");
  equal(await page.$eval("#Edi_NrRed", (e) => e.value), row.Edi_NrRed.text, "the count box says 40");
  equal(await page.$$eval("[role=scrollbar]", (bars) => bars.map((b) => [b.id, ...["aria-valuemin", "aria-valuemax",
        "aria-valuenow", "aria-orientation"].map((a) => b.getAttribute(a))])),
        components.filter((c) => c.kind === "scrollbar").map((c) => [c.name, c.min, c.max, c.position, "horizontal"]),
        "the scroll bars' ranges, positions and orientation");
  const order = tabOrder(form.name).concat("ImagePaint");
  equal(await page.evaluate(() => document.activeElement.id), order[0], "the first focus is on ScrollBar1");
  equal(await page.$$eval("[tabindex]", (all) => all.filter((e) => e.tabIndex > 0).map((e) => e.id)), [],
        "no positive tabindex: the tab order is the document's");
  const walked = [await page.evaluate(() => document.activeElement.id)];
  for (let i = 1; i < order.length; ++i) {
    await page.keyboard.press("Tab");
    walked.push(await page.evaluate(() => document.activeElement.id));
  }
  equal(walked, order, "the tab order: the designed one, then the plate");
  await page.focus("#ScrollBar1");
}

// ---- Commands ---------------------------------------------------------------

async function commands(page) {
  await page.click("#Button_Create");
  await waitFor(page, "Create Nodes shows the count", async () => (await text(page, "Label2")) === "40");
  let p = await plate(page);
  equal([p.nodes, p.start, p.goal], ["40", "0", "39"], "Create Nodes makes 40 nodes, the first the start, the last the goal");
  check(await framesRun(page, 300) > 0, "frames run after Create Nodes");

  // Picks on a held plate, so the nodes stay where the dump saw them.
  await page.evaluate(() => plateTest.hold(true));
  p = await plate(page);
  const [sx, sy] = p.nodeAt[7], [gx, gy] = p.nodeAt[12];
  await page.mouse.click(...(await imagePoint(page, sx, sy)));
  await page.mouse.click(...(await imagePoint(page, gx, gy)), { button: "right" });
  p = await plate(page);
  equal([p.start, p.goal], [String(p.nodeAt.findIndex(([x, y]) => x === sx && y === sy)),
                            String(p.nodeAt.findIndex(([x, y]) => x === gx && y === gy))],
        "the left button picks the start, the right one the goal");
  equal(p.mouse, `${gx},${gy}`, "a move over the plate records the mouse");
  await accessible(page, "after Create Nodes");
  await page.mouse.click(...(await imagePoint(page, 321, 123)), { button: "middle" });
  p = await plate(page);
  equal([await text(page, "Label2"), p.nodeAt[40]], ["41", [321, 123]], "the middle button places a node at the pointer");
  await page.evaluate(() => plateTest.hold(false));

  const prevented = await page.evaluate(() => ["ImagePaint", "Button2"].map((id) =>
    !document.getElementById(id).dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 }))));
  equal(prevented, [true, true], "no context menu on the plate and on Attract/Repel");

  await page.click("#Button_Delete");
  await waitFor(page, "Delete 10 Pts drops ten nodes", async () => (await text(page, "Label2")) === "31");
  await page.focus("#Button_Delete");
  await page.keyboard.press("Enter");
  await waitFor(page, "Delete 10 Pts works from the keyboard", async () => (await text(page, "Label2")) === "21");

}

// Pause and resume, with the four states of flag and colour; Attract/Repel;
// the scroll bars by keyboard.
async function pauseAndToggle(page) {
  await page.click("#ButtonPause");
  await waitFor(page, "Pause turns the window red", async () => (await background(page)) === RED);
  equal((await plate(page)).paused, "1", "Pause stops the plate");
  equal(await framesRun(page, 300), 0, "no frame runs while paused");
  await page.mouse.move(...(await imagePoint(page, 200, 200)));
  await waitFor(page, "a move over the plate resumes it", async () => (await plate(page)).paused === "0");
  check(await framesRun(page, 300) > 0, "frames run again after the move");
  equal(await background(page), RED, "the move leaves the window red");
  await page.mouse.move(5, 650); // off the plate
  await page.focus("#ButtonPause");
  await page.keyboard.press(" ");
  await waitFor(page, "Pause from the keyboard turns the window black", async () => (await background(page)) === BLACK);
  equal((await plate(page)).paused, "1", "Pause from the keyboard stops the plate");
  await page.keyboard.press(" ");
  await waitFor(page, "Pause again resumes, red", async () => (await background(page)) === RED);
  await page.keyboard.press(" ");
  await waitFor(page, "and once more: paused, black", async () => (await background(page)) === BLACK);
  await page.keyboard.press(" ");
  await waitFor(page, "running again", async () => (await plate(page)).paused === "0");

  // Attract/Repel: any mouse button's release, never the keyboard.
  const sign = async () => (await plate(page)).sign;
  equal(await sign(), "1", "the mouse pushes at start");
  await page.click("#Button2", { button: "right" });
  await waitFor(page, "the right button's release on Attract/Repel flips the sign", async () => (await sign()) === "-1");
  await page.click("#Button2", { button: "middle" });
  await waitFor(page, "the middle button's release flips it back", async () => (await sign()) === "1");
  await page.click("#Button2");
  await waitFor(page, "the left button's release flips it", async () => (await sign()) === "-1");
  await page.focus("#Button2");
  await page.keyboard.press(" ");
  await page.keyboard.press("Enter");
  await page.evaluate(() => plateTest.ready()); // every command before this one has run
  equal(await sign(), "-1", "the keyboard does not flip Attract/Repel");

  // Scroll bars by keyboard, and their labels following.
  await page.focus("#ScrollBar1");
  for (let i = 0; i < 3; ++i)
    await page.keyboard.press("ArrowRight");
  await page.focus("#ScrollBar_DistRot");
  await page.keyboard.press("PageDown");
  await page.focus("#SB_RepelDistRot");
  await page.keyboard.press("ArrowLeft");
  await page.evaluate(() => plateTest.ready());
  const p = await plate(page);
  equal([await text(page, "Label_Radius"), await text(page, "LabelDistRed"), await text(page, "Lbl_RepelDistRot"), p.radius],
        ["3", "120", "29", "3"], "the scroll bars move by keyboard and their labels follow");
}

// ---- Scroll bars --------------------------------------------------------------

// The window's figures for its bars: the mouse radius 0..200 and the repel
// distance 1..50 with a large change of 1, the attach distance 5..200 with 5.
// The keys' rows are the window's keyboard test's (tests/scrollbar-keys.tsv);
// a click is at x pixels into the bar, whose arrows are its height wide.
const barKeyCases = readFileSync(new URL("../tests/scrollbar-keys.tsv", import.meta.url), "utf8")
  .split("\n").filter((l) => l && !l.startsWith("#"))
  .map((l) => l.split("\t")).map(([what, id, key, position]) => [what, id, key, Number(position)]);
const barCases = [
  ...barKeyCases,
  ["A click on the groove right of the thumb goes on by the large change", "ScrollBar_DistRot", 75, 120],
  ["A click on the groove left of the thumb goes back by the large change", "ScrollBar_DistRot", 20, 110],
  ["A click on the right arrow steps by 1", "ScrollBar_DistRot", 91, 116],
  ["A click on the left arrow steps back by 1", "ScrollBar_DistRot", 5, 114],
  ["A click on the groove of the repel distance steps by its large change of 1", "SB_RepelDistRot", 70, 31],
];
const barWords = Object.fromEntries(components.filter((c) => c.bar).map((c) => [c.name, c.bar]));
const barStart = Object.fromEntries(components.filter((c) => c.bar).map((c) => [c.name, Number(c.position)]));

async function scrollBars(page) {
  const position = (id) => page.$eval(`#${id}`, (e) => Number(e.getAttribute("aria-valuenow")));
  // Each change runs the bar's handler once, so it is one line of the session.
  const handled = async (word) => (await page.evaluate(() => plateTest.session()))
    .split("\n").filter((l) => l.startsWith(`${word} `)).length;
  for (const [what, id, action, expected] of barCases) {
    const word = barWords[id];
    await page.evaluate((line) => plateTest.line(line), `${word} ${barStart[id]}`);
    const before = await handled(word);
    if (typeof action === "string") {
      await page.focus(`#${id}`);
      await page.keyboard.press(action);
    } else {
      const box = await (await page.$(`#${id}`)).boundingBox();
      await page.mouse.click(box.x + action, box.y + box.height / 2);
    }
    await page.evaluate(() => plateTest.ready());
    const shown = await text(page, { ScrollBar1: "Label_Radius", ScrollBar_DistRot: "LabelDistRed",
                                     SB_RepelDistRot: "Lbl_RepelDistRot" }[id]);
    equal([await position(id), shown, (await handled(word)) - before],
          [expected, String(expected), expected === barStart[id] ? 0 : 1], what);
  }

  // Held, an arrow and the groove repeat; the thumb drags.
  const box = await (await page.$("#ScrollBar_DistRot")).boundingBox();
  const y = box.y + box.height / 2;
  await page.evaluate(() => plateTest.line("attach 115"));
  // Held until the repeat shows (timers come late on a busy machine), then a while longer.
  await page.mouse.move(box.x + 91, y);
  await page.mouse.down();
  await waitFor(page, "the right arrow held repeats its step", async () => (await position("ScrollBar_DistRot")) > 117);
  await page.mouse.up();
  let at = await position("ScrollBar_DistRot");
  check(at < 200, "and stops when let go", `at ${at}`);
  await page.evaluate(() => plateTest.line("attach 115"));
  await page.mouse.move(box.x + 16, y);
  await page.mouse.down();
  await waitFor(page, "the groove held steps until the thumb is under the pointer",
                async () => (await position("ScrollBar_DistRot")) <= 15, 10000);
  await sleep(300);
  at = await position("ScrollBar_DistRot");
  await page.mouse.up();
  check(at >= 5 && at <= 15, "and stays there", `at ${at}`);
  await page.evaluate(() => plateTest.line("attach 115"));
  const thumb = await (await page.$("#ScrollBar_DistRot .thumb")).boundingBox();
  await page.mouse.move(thumb.x + thumb.width / 2, y);
  await page.mouse.down();
  await page.mouse.move(thumb.x + thumb.width / 2 + 20, y, { steps: 4 });
  await page.mouse.up();
  await page.evaluate(() => plateTest.ready());
  at = await position("ScrollBar_DistRot");
  check(at > 150 && at < 200, "the thumb drags", `at ${at}`);
  equal(await text(page, "LabelDistRed"), String(at), "and the plate follows it");
}

// ---- The error box ----------------------------------------------------------

// What the desktop runner prints for a script: the window's own answer.
const desktop = (lines) => execFileSync(replayPath, ["--no-window"], { input: [...lines, ""].join("\n") }).toString();

async function errorBox(page) {
  const title = await page.$eval("#ErrorTitle", (e) => e.textContent);
  // A NUL inside the count reaches the plate with the rest and is refused.
  for (const count of ["abc", "99999", "1\u00002"]) {
    const message = desktop([`text ${count}`, "create"]).match(/^message (.*)$/m)[1];
    await page.$eval("#Edi_NrRed", (e, value) => { e.value = value; }, count);
    const before = await text(page, "Label2");
    // A Delete 10 Pts that waits behind the refused command is dropped with it.
    await page.evaluate(() => { $click("Button_Create"); $click("Button_Delete"); });
    await waitFor(page, `${JSON.stringify(count)} opens the error box`, () => page.$eval("#ErrorBox", (d) => d.open));
    equal(await text(page, "ErrorText"), message, `the error box shows the window's message for ${JSON.stringify(count)}`);
    equal(await framesRun(page, 300), 0, "no frame runs while the error box is open");
    if (count === "abc")
      await accessible(page, "with the error box open");
    equal(await text(page, "Label2"), before, "the refused count and the command behind it change nothing");
    const box = await page.evaluate(() => {
      const dialog = document.getElementById("ErrorBox");
      return [document.activeElement.id, dialog.getAttribute("role"),
              document.getElementById(dialog.getAttribute("aria-labelledby")).textContent,
              dialog.getAttribute("aria-describedby"), !!document.getElementById("ErrorIcon")];
    });
    equal(box, ["ErrorOk", "alertdialog", title, "ErrorText", true],
          "the box: OK has the focus, the title names it, the message describes it, the error icon");
    await page.keyboard.press("Tab");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    equal(await page.evaluate(() => document.activeElement.id), "ErrorOk", "Tab keeps the focus inside the box");
    await page.keyboard.press("Enter");
    await waitFor(page, "Enter presses OK", async () => !(await page.$eval("#ErrorBox", (d) => d.open)));
    check(await framesRun(page, 300) > 0, "frames run again after OK");
    equal(await text(page, "Label2"), before, "and the dropped command stays dropped");
  }
  equal(title, "astar-graph", "the box is captioned with the application's title");
}

// ---- A session saved as a script --------------------------------------------

// The session so far, replayed by the node runner, prints the plate the page
// holds; the same script opened on a fresh page leads there too. A short
// session: its frames replay as long as they ran.
async function session() {
  const page = await openPage();
  await page.click("#Button_Create");
  await sleep(200);
  await page.evaluate(() => plateTest.hold(true));
  const p = await plate(page);
  await page.mouse.click(...(await imagePoint(page, ...p.nodeAt[5])));
  await page.mouse.click(...(await imagePoint(page, ...p.nodeAt[30])), { button: "right" });
  await page.mouse.click(...(await imagePoint(page, 400, 200)), { button: "middle" });
  await page.focus("#ScrollBar_DistRot");
  await page.keyboard.press("PageUp");
  await page.$eval("#Edi_NrRed", (e) => { e.value = "1\u00002"; });
  await page.click("#Button_Create");
  await waitFor(page, "the refused count opens the box", () => page.$eval("#ErrorBox", (d) => d.open));
  await page.keyboard.press("Enter");
  await page.click("#Button2");
  await page.evaluate(() => plateTest.frames(30));

  const script = await page.evaluate(() => plateTest.session());
  const held = await page.evaluate(() => plateTest.dump());
  check(/\ncreate\n/.test(script) && /\nidle \d+\n/.test(script) && script.endsWith("\ndump\n"),
        "the saved session has the commands, the frames between them and a dump at its end");
  // Before the dump, the runner prints the refused count's message.
  const replayed = execFileSync(process.execPath, [nodeRunner], { input: script }).toString();
  const messages = replayed.split("\n").filter((l) => l.startsWith("message ")).length;
  check(replayed.endsWith(held) && messages === 1,
        "the saved session replayed by the node runner prints the refusal and the page's plate",
        `${messages} messages; the dump ${replayed.endsWith(held) ? "matches" : "differs"}`);

  const count = await page.$eval("#Edi_NrRed", (e) => e.value);
  await page.close();
  await playOnFreshPage(script, held, count);
}

// The saved session opened on a fresh page plays to the plate it was saved
// from; a dropped script plays too.
async function playOnFreshPage(script, held, count) {
  const fresh = await openPage();
  const dir = mkdtempSync(join(tmpdir(), "plate-web-"));
  try {
    const file = join(dir, "sitzung.script");
    writeFileSync(file, script);
    await fresh.evaluate(() => plateTest.hold(true));
    let done = false;
    const played = fresh.evaluate(() => plateTest.played()).then(() => { done = true; });
    await (await fresh.$("#ScriptFile")).uploadFile(file);
    // The refused counts open the box again; the script goes on after OK.
    let boxes = 0;
    await waitFor(fresh, "the opened script plays to its end", async () => {
      if (await fresh.$eval("#ErrorBox", (d) => d.open)) {
        ++boxes;
        await fresh.keyboard.press("Enter");
      }
      return done;
    }, 20000);
    await played;
    equal(boxes, 1, "the script's refused count opens the error box");
    const dump = await fresh.evaluate(() => plateTest.dump());
    check(dump === held, "an opened script plays to the same plate",
          `first difference at ${[...dump].findIndex((c, i) => c !== held[i])}`);
    equal(await fresh.$eval("#Edi_NrRed", (e) => e.value), count,
          "the script's count shows in the count box");
    // A script file dropped onto the page plays as well, from a fresh plate
    // once the page has said so: seven nodes. It starts with the byte-order
    // mark some editors write, which is no part of its first line.
    await fresh.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(["\uFEFFtext 7\ncreate\n"], "sieben.script", { type: "text/plain" }));
      document.getElementById("MovePlate").dispatchEvent(
        new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await waitFor(fresh, "a script dropped on a plate with nodes asks first", () => fresh.$eval("#PlayConfirm", (d) => d.open));
    await fresh.click("#PlayReplace");
    await waitFor(fresh, "a dropped script plays on a fresh plate", async () => Number(await text(fresh, "Label2")) === 7);
    equal(await fresh.$eval("#Edi_NrRed", (e) => e.value), "7", "and its count shows in the count box");
  } finally {
    rmSync(dir, { recursive: true, force: true });
    await fresh.close();
  }
}

// ---- A script played on the page ----------------------------------------------

// Opens `script` as a file, as "Skript öffnen…" does; the files stay until
// the test ends.
const scriptDir = mkdtempSync(join(tmpdir(), "plate-web-"));
process.on("exit", () => rmSync(scriptDir, { recursive: true, force: true }));
let scriptFiles = 0;
async function openScript(page, script, name = "skript.script") {
  const file = join(scriptDir, `${++scriptFiles}-${name}`);
  writeFileSync(file, script);
  await (await page.$("#ScriptFile")).uploadFile(file);
}
const progressText = (page) => page.$eval("#PlayProgress", (e) => (e.closest("#Playback").hidden ? "" : e.textContent));
const playing = (page) => page.$eval("#Playback", (e) => !e.hidden);

async function scriptPlayback() {
  const page = await openPage();
  try {
    await page.evaluate(() => plateTest.hold(true));

    // A line of 3 MB is refused as every runner refuses it, quoted short and
    // escaped; the lines before it ran, and the page goes on.
    const started = Date.now();
    await openScript(page, "text 5\ncreate\n\x1b" + "y".repeat(3 << 20) + "\ndump\n");
    await waitFor(page, "a line over 1 MiB stops the script in the error box", () => page.$eval("#ErrorBox", (d) => d.open), 20000);
    equal(await text(page, "ErrorText"),
          "Das Skript bricht hier ab:\nline 3: line longer than 1048576 bytes: \\x1b" + "y".repeat(56) + "...",
          "and the box quotes its start, escaped");
    check(Date.now() - started < 15000, "without freezing the page", `${Date.now() - started} ms`);
    await page.keyboard.press("Enter");
    equal((await plate(page)).nodes, "5", "the lines before it ran");

    // An endless idle plays in slices: the page shows how far it is, keeps
    // painting, and the stop button ends it where it stands.
    // 260 nodes at the default attach distance never come to rest.
    await openScript(page, "text 260\ncreate\nidle 100000000\ndump\n");
    await waitFor(page, "a script on a plate with nodes asks first", () => page.$eval("#PlayConfirm", (d) => d.open));
    await page.click("#PlayReplace");
    await waitFor(page, "an endless idle shows its progress", async () => (await progressText(page)).startsWith("Skript: Zeile 3 von 4"));
    const first = await page.evaluate(() => plateTest.dump());
    await sleep(300);
    check((await page.evaluate(() => plateTest.dump())) !== first, "its frames run and reach the page");
    await page.click("#PlayStop");
    await waitFor(page, "the stop button ends it", async () => !(await playing(page)));
    const held = await page.evaluate(() => plateTest.dump());
    const session = await page.evaluate(() => plateTest.session());
    check(/^text 260\ncreate\nidle \d+\ndump\n$/.test(session), "the session holds the script up to where it stood", session);
    equal(execFileSync(process.execPath, [nodeRunner], { input: session }).toString(), held,
          "and replays to the plate the stop left");
    await sleep(200);
    equal(await page.evaluate(() => plateTest.dump()), held, "nothing of the script runs after the stop");

    // Escape ends it the same way.
    await openScript(page, "text 30\ncreate\nidle 100000000\n");
    await waitFor(page, "it asks again", () => page.$eval("#PlayConfirm", (d) => d.open));
    await page.click("#PlayReplace");
    await waitFor(page, "and plays once told", async () => (await progressText(page)).startsWith("Skript: Zeile 3 von 3"));
    await page.keyboard.press("Escape");
    await waitFor(page, "Escape ends it", async () => !(await playing(page)));

    // Pause during the playback holds the script; the plate never sees the click.
    const lines = ["text 40", "create", "idle 3000", "up left 100 100", "idle 100"];
    await openScript(page, lines.join("\n") + "\n");
    await waitFor(page, "it asks", () => page.$eval("#PlayConfirm", (d) => d.open));
    await page.click("#PlayReplace");
    await waitFor(page, "a script plays", async () => (await progressText(page)).startsWith("Skript: Zeile 3"));
    await page.click("#ButtonPause");
    await waitFor(page, "Pause holds it", async () => (await progressText(page)).includes("angehalten"));
    const atHold = await page.evaluate(() => plateTest.dump());
    await sleep(200);
    equal(await page.evaluate(() => plateTest.dump()), atHold, "no line runs while it is held");
    const done = page.evaluate(() => plateTest.played());
    await page.click("#ButtonPause");
    await done;
    equal(await page.evaluate(() => plateTest.dump()), desktop([...lines, "dump"]),
          "a Pause click during playback leaves what the script makes as plate-replay makes it");
  } finally {
    await page.close();
  }
}

// A saved session opened on a page whose plate holds nodes plays from a fresh
// plate, as every runner plays it, once the page has said so: 60 nodes, not
// 100. Cancelling keeps the plate.
async function sessionOnFullPlate() {
  const page = await openPage();
  try {
    await typeCount(page, "100");
    await page.click("#Button_Create");
    await page.evaluate(() => plateTest.hold(true));
    await waitFor(page, "the plate holds 100 nodes", async () => (await text(page, "Label2")).trim() === "100");
    const session = "text 60\ncreate\nidle 12\nup left 200 200\nidle 3\n";
    const before = await page.evaluate(() => plateTest.dump());
    await openScript(page, session, "sitzung.script");
    await waitFor(page, "the page says that the plate will be replaced", () => page.$eval("#PlayConfirm", (d) => d.open));
    check((await text(page, "PlayConfirmText")).includes("wird dabei ersetzt"), "in words", await text(page, "PlayConfirmText"));
    await page.click("#PlayCancel");
    await sleep(200);
    equal(await page.evaluate(() => plateTest.dump()), before, "Abbrechen keeps the plate as it was");

    await openScript(page, session, "sitzung.script");
    await waitFor(page, "it asks again", () => page.$eval("#PlayConfirm", (d) => d.open));
    const played = page.evaluate(() => plateTest.played());
    await page.click("#PlayReplace");
    await played;
    equal(await page.evaluate(() => plateTest.dump()), desktop(session.trim().split("\n").concat("dump")),
          "the session plays to the plate plate-replay gives: 60 nodes, the random source as at start");
  } finally {
    await page.close();
  }
}

// ---- Phones, tablets, large screens ---------------------------------------------

// Where a plate pixel's centre lies on the screen, at whatever scale.
async function platePoint(page, x, y) {
  const box = await (await page.$("#ImagePaint")).boundingBox();
  return [box.x + (x + 0.5) * box.width / 770, box.y + (y + 0.5) * box.height / 451];
}

// Every control's size on the screen, in CSS px, that is smaller than a finger's target.
const smallTargets = (page) => page.evaluate(() =>
  [...document.querySelectorAll("#MovePlate button, #MovePlate input, #MovePlate [role=scrollbar], #Beyond button, #Beyond select")]
    .filter((e) => e.getClientRects().length)
    .map((e) => [e.id, e.getBoundingClientRect()])
    .filter(([, r]) => r.width < 44 || r.height < 44)
    .map(([id, r]) => `${id} ${Math.round(r.width)}x${Math.round(r.height)}`));

async function fingers() {
  // A browser that emulates no coarse pointer (Firefox) is asked by the link.
  let page = await openPage(390, 844, true);
  const coarse = await page.evaluate(() => matchMedia("(pointer: coarse)").matches);
  if (!coarse) {
    await page.close();
    page = await openPage(390, 844, true, "#fingers");
  }
  check(await page.evaluate(() => document.body.classList.contains("fingers")),
        coarse ? "on a narrow touch screen the page opens in the layout for fingers" : "#fingers opens the layout for fingers");
  const plateBox = await (await page.$("#ImagePaint")).boundingBox();
  const across = await page.evaluate(() => document.documentElement.clientWidth); // beside a scroll bar, if any
  check(Math.abs(plateBox.width - across) < 1 && across >= 370 && plateBox.x === 0, "the plate across the full width",
        JSON.stringify(plateBox));
  equal(await smallTargets(page), [], "every control at least 44 x 44 CSS px");
  equal(await page.$$eval("#MovePlate button", (all) => all.map((b) => b.textContent)),
        ["Delete 10 Pts", "Attract/Repel", "Create Nodes", "Pause"], "with the designed captions");
  const tap = async (id) => {
    await page.$eval(`#${id}`, (e) => e.scrollIntoView({ block: "center" }));
    const b = await (await page.$(`#${id}`)).boundingBox();
    await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
  };
  await tap("Button_Create");
  await waitFor(page, "a tap presses Create Nodes", async () => (await text(page, "Label2")) === "40");
  await page.evaluate(() => plateTest.hold(true));
  const start = (await plate(page)).nodeAt[7];
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.touchscreen.tap(...(await platePoint(page, ...start)));
  await waitFor(page, "a tap on the full-width plate picks the start", async () => (await plate(page)).start === "7");
  await accessible(page, "in the layout for fingers");
  await page.screenshot({ path: join(tmpdir(), `plate-390x844-fingers-${browserName}.png`), fullPage: true });
  await tap("LayoutSwitch");
  await waitFor(page, "one tap brings the designed layout back",
                () => page.evaluate(() => !document.body.classList.contains("fingers")));
  await page.close();
}

// A tablet is wide enough for the designed window, fitted; touch acts on it.
async function tablet768() {
  const tablet = await openPage(768, 1024, true);
  const form = await (await tablet.$("#MovePlate")).boundingBox();
  check(!(await tablet.evaluate(() => document.body.classList.contains("fingers"))) && Math.abs(form.width - 768) < 1,
        "a 768 x 1024 tablet shows the designed window across its width", JSON.stringify(form));
  const b = await (await tablet.$("#Button_Create")).boundingBox();
  await tablet.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
  await waitFor(tablet, "a tap presses Create Nodes on the tablet", async () => (await text(tablet, "Label2")) === "40");
  await accessible(tablet, "on a tablet");
  await tablet.screenshot({ path: join(tmpdir(), `plate-768x1024-${browserName}.png`) });
  await tablet.close();
}

async function phone() {
  const page = await openPage(390, 844, true);
  equal(await page.$eval("meta[name=viewport]", (m) => m.content), "width=device-width, initial-scale=1",
        "the page has a viewport meta tag");
  // The designed layout, one tap away from the one for fingers.
  if (await page.evaluate(() => document.body.classList.contains("fingers"))) {
    await page.$eval("#LayoutSwitch", (e) => e.scrollIntoView({ block: "center" }));
    const b = await (await page.$("#LayoutSwitch")).boundingBox();
    await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
    await waitFor(page, "one tap brings the designed layout back",
                  () => page.evaluate(() => !document.body.classList.contains("fingers")));
    await page.evaluate(() => window.scrollTo(0, 0));
  }
  const form = await (await page.$("#MovePlate")).boundingBox();
  const scale = 390 / 792;
  check(Math.abs(form.width - 390) < 0.5 && Math.abs(form.height - 584 * scale) < 0.5 && form.x === 0,
        "on a 390 x 844 screen the window fits its width", JSON.stringify(form));
  const below = 844 - (await page.$eval("#Stage", (e) => e.getBoundingClientRect().bottom));
  check(Math.abs(form.y - below) <= 1, "and stands in the middle of its height", `${form.y} above, ${below} below`);

  const tap = async (x, y) => page.touchscreen.tap(x, y);
  const created = await (await page.$("#Button_Create")).boundingBox();
  await tap(created.x + created.width / 2, created.y + created.height / 2);
  await waitFor(page, "a tap presses Create Nodes", async () => (await text(page, "Label2")) === "40");
  await page.evaluate(() => plateTest.hold(true));
  let p = await plate(page);
  const start = p.nodeAt[7], goal = p.nodeAt[12], spot = [321, 123];
  await tap(...(await platePoint(page, ...start)));
  const press = await page.touchscreen.touchStart(...(await platePoint(page, ...goal)));
  await waitFor(page, "a long press picks the goal while the finger stays", async () => (await plate(page)).goal === "12");
  await press.end();
  const one = await page.touchscreen.touchStart(...(await platePoint(page, ...spot)));
  const two = await page.touchscreen.touchStart(...(await platePoint(page, 600, 300)));
  await two.end();
  await one.end();
  await page.evaluate(() => plateTest.ready());
  p = await plate(page);
  // A finger lands on whole screen pixels, each two plate pixels wide here.
  const near = (point, [x, y]) => Math.abs(point[0] - x) <= 1 && Math.abs(point[1] - y) <= 1;
  check(p.start === "7" && p.goal === "12" && p.nodes === "41" && near(p.nodeAt[40], spot),
        "a tap picks the start, a long press the goal, a tap with two fingers places a node at the first finger",
        JSON.stringify([p.start, p.goal, p.nodes, p.nodeAt[40]]));

  // A swipe across the plate is the mouse moving: nothing scrolls, nothing navigates, nothing is picked.
  const history = await page.evaluate(() => [location.href, history.length]);
  const swipe = await page.touchscreen.touchStart(...(await platePoint(page, 20, 200)));
  for (let x = 60; x <= 700; x += 80)
    await swipe.move(...(await platePoint(page, x, 200)));
  await swipe.end();
  await page.evaluate(() => plateTest.ready());
  p = await plate(page);
  check(near(p.mouse.split(",").map(Number), [700, 200]), "a swipe moves the mouse over the plate", p.mouse);
  equal([p.start, p.goal, await page.evaluate(() => [location.href, history.length, scrollX, scrollY])],
        ["7", "12", [...history, 0, 0]], "and picks nothing, scrolls nothing and stays on the page");
  equal(await page.$eval("#ImagePaint", (e) => getComputedStyle(e).touchAction), "none", "the plate takes every touch");
  await page.close();
}

async function largeScreen() {
  // Where the width sets the factor at exactly 2, the pixels stay sharp.
  let page = await openPage(1584, 1400);
  let box = await (await page.$("#ImagePaint")).boundingBox();
  equal([box.width, box.height, await page.$eval("#ImagePaint", (e) => getComputedStyle(e).imageRendering)],
        [1540, 902, "pixelated"], "on a large screen the window doubles, its pixels sharp at a whole factor");
  await page.evaluate(() => plateTest.hold(true));
  await page.mouse.click(...(await platePoint(page, 100, 100)), { button: "middle" });
  await page.evaluate(() => plateTest.ready());
  equal((await plate(page)).nodeAt, [[100, 100]], "a click lands on the plate pixel under the pointer");
  await page.close();

  // A 1920 x 1080 projector: any factor fills the height, smooth between whole ones.
  page = await openPage(1920, 1080);
  box = await (await page.$("#ImagePaint")).boundingBox();
  const rendering = await page.$eval("#ImagePaint", (e) => getComputedStyle(e).imageRendering);
  check(box.height >= 0.7 * 1080 && rendering === "auto",
        "at 1920 x 1080 the plate fills most of the screen's height, smoothly scaled", JSON.stringify([box, rendering]));
  await page.evaluate(() => plateTest.hold(true));
  await page.mouse.click(...(await platePoint(page, 200, 150)), { button: "middle" });
  await page.evaluate(() => plateTest.ready());
  // The pointer stands on whole screen pixels, each 1.7 plate pixels here.
  const [[cx, cy]] = (await plate(page)).nodeAt;
  check(Math.abs(cx - 200) <= 1 && Math.abs(cy - 150) <= 1, "a click lands on the plate pixel under the pointer at any factor",
        JSON.stringify([cx, cy]));
  // Every text the page shows, measured on the screen.
  const small = await page.evaluate(() => {
    const stage = document.getElementById("Stage"), scale = stage.getBoundingClientRect().width / stage.offsetWidth;
    const found = [];
    for (const e of document.querySelectorAll("body *")) {
      const own = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()) ||
                  e instanceof HTMLSelectElement || e instanceof HTMLInputElement;
      if (!own || !e.getClientRects().length || e.closest(".offscreen, dialog:not([open]), [hidden], script"))
        continue;
      const px = parseFloat(getComputedStyle(e).fontSize) * (stage.contains(e) ? scale : 1);
      if (px < 16)
        found.push(`${e.id || e.tagName}: ${px.toFixed(1)}`);
    }
    return found;
  });
  equal(small, [], "at 1920 x 1080 every text is at least 16 px on the screen");
  equal(await page.evaluate(() => [document.querySelectorAll("main, [role=main]").length,
                                   document.querySelectorAll("h1").length,
                                   document.getElementById("MovePlate").contains(document.querySelector("h1"))]),
        [1, 1, false], "one main landmark and one level-one heading, outside the window's area");
  await page.screenshot({ path: join(tmpdir(), `plate-1920x1080-${browserName}.png`) });
  await accessible(page, "at 1920 x 1080");
  await page.close();
}

// ---- The class's language ------------------------------------------------------
// A link asks for English (in its query or its fragment), the choice below the
// window switches back and forth, and the plate, its messages, the help and
// the saved session follow.
async function language() {
  for (const address of ["?lang=en", "#lang=en", "#fingers&lang=en"]) {
    const page = await openPage(792, 700, false, address);
    equal(await page.$eval("#LanguageChoice", (e) => e.value), "en", `${address} chooses English`);
    await page.close();
  }
  const page = await openPage(792, 700, false, "?lang=en");
  const captions = async () => page.evaluate(() =>
    ["Label1", "Button_Create", "Label7", "Lbl_Pfad", "SearchView", "TraceOff"].map((id) => document.getElementById(id).textContent));
  equal(await captions(), ["Number of nodes:", "Create Nodes", "Attach dist. red:", "no path possible!", "Search view", "End steps"],
        "the captions in English");
  equal(await page.evaluate(() => document.documentElement.lang), "en", "the page says it is English");
  await typeCount(page, "4x");
  await page.click("#Button_Create");
  await waitFor(page, "the refused count opens the box", () => page.$eval("#ErrorBox", (d) => d.open));
  equal(await text(page, "ErrorText"), "'4x' is not a valid integer value.", "the integer conversion's error in English");
  await page.keyboard.press("Enter");
  await page.keyboard.press("F1");
  await waitFor(page, "F1 opens the help", () => page.$eval("#SearchHelp", (d) => d.open));
  check((await text(page, "SearchHelpText")).startsWith("Mouse over the plate:") &&
        (await text(page, "SearchHelpClose")) === "Close", "the help in English");
  await page.keyboard.press("Escape");

  const script = await page.evaluate(() => plateTest.session());
  check(/^lang en$/m.test(script), "the saved session carries the language", script.slice(0, 80));
  const replayed = execFileSync(process.execPath, [nodeRunner], { input: script }).toString();
  check(replayed.includes("message '4x' is not a valid integer value.") &&
        replayed.endsWith(await page.evaluate(() => plateTest.dump())), "the node runner replays it in English");

  await page.select("#LanguageChoice", "de");
  await waitFor(page, "the plate speaks German again", async () => (await text(page, "Lbl_Pfad")) === "kein Pfad möglich!");
  equal(await captions(), ["Anzahl Knotenpunkte:", "Create Nodes", "Anlager Dist. Rot:", "kein Pfad möglich!", "Suchansicht",
                           "Schritte beenden"], "the captions in German again");
  // A script played on the page brings its own language, and the page follows.
  await openScript(page, "lang en\ntext 3\ncreate\n");
  await waitFor(page, "a played script's language", async () => (await text(page, "Label1")) === "Number of nodes:");
  equal(await page.$eval("#LanguageChoice", (e) => e.value), "en", "the choice follows the script");
  await page.close();
}

// ---- A frame of seconds -----------------------------------------------------

async function responsiveness() {
  const page = await openPage();
  await page.focus("#ScrollBar_DistRot");
  await page.keyboard.press("End");
  await typeCount(page, "10000");
  await page.click("#Button_Create");
  await waitFor(page, "10000 nodes", async () => (await text(page, "Label2")) === "10000", 20000);
  const before = await frameCount(page);
  // While the plate works through its frames, the page paints, scrolls and takes clicks.
  const refreshes = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const end = performance.now() + 1000;
    const count = () => { ++n; if (performance.now() < end) requestAnimationFrame(count); else resolve(n); };
    requestAnimationFrame(count);
  }));
  check(refreshes >= 20, "the page keeps painting while a frame takes seconds", `${refreshes} refreshes in 1 s`);
  await page.click("#Button_Delete");
  await page.click("#ButtonPause");
  await waitFor(page, "the clicks act between frames", async () =>
    (await text(page, "Label2")) === "9990" && (await background(page)) === RED, 60000);
  check((await frameCount(page)) > before, "frames ran meanwhile");
  await page.close();
}

// ---- The same pixels as plate-replay ----------------------------------------

async function samePixels() {
  const frames = 25;
  const script = ["text 300", "attach 60", "radius 40", "create", "move 385 225", "move 100 100", "up left 100 100",
                  "move 700 400", "up right 700 400", `idle ${frames}`];
  const dir = mkdtempSync(join(tmpdir(), "plate-web-"));
  const png = join(dir, "plate.png");
  try {
    execFileSync(replayPath, ["--no-window"], { input: [...script, `snapshot ${png}`, ""].join("\n") });
    const pngBase64 = readFileSync(png).toString("base64");

    const page = await openPage();
    await page.evaluate(() => plateTest.hold(true));
    await typeCount(page, "300");
    await page.focus("#ScrollBar_DistRot");
    for (let i = 0; i < 11; ++i)
      await page.keyboard.press("PageUp");
    await page.focus("#ScrollBar1");
    for (let i = 0; i < 40; ++i)
      await page.keyboard.press("ArrowRight");
    await page.click("#Button_Create");
    await page.mouse.move(...(await imagePoint(page, 385, 225)));
    await page.mouse.click(...(await imagePoint(page, 100, 100)));
    await page.mouse.click(...(await imagePoint(page, 700, 400)), { button: "right" });
    await page.evaluate((k) => plateTest.frames(k), frames);

    const result = await compareWithPng(page, pngBase64);
    equal(result.size, [770, 451], "plate-replay's picture has the image's size");
    check(result.differ === 0, `the page's first ${frames} frames give plate-replay's pixels`,
          `${result.differ} pixels differ, the first at ${result.first}`);
    const labels = await Promise.all(["Label2", "Label_Radius", "LabelDistRed"].map((id) => text(page, id)));
    equal(labels, ["300", "40", "60"], "and the same captions");
    await page.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// ---- The search view ------------------------------------------------------------

// The canvas against a PNG (base64): the PNG's size, how many pixels differ
// in colour, and the first that does.
function compareWithPng(page, pngBase64) {
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                           { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
    scratch.drawImage(bitmap, 0, 0);
    const image = document.getElementById("ImagePaint");
    const expected = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const actual = image.getContext("2d").getImageData(0, 0, image.width, image.height).data;
    let differ = 0, first = null;
    for (let i = 0; i < expected.length; i += 4)
      if (expected[i] !== actual[i] || expected[i + 1] !== actual[i + 1] || expected[i + 2] !== actual[i + 2]) {
        if (!first)
          first = [(i / 4) % image.width, Math.floor(i / 4 / image.width)];
        ++differ;
      }
    return { size: [bitmap.width, bitmap.height], differ, first };
  }, pngBase64);
}

// How many of the canvas's pixels differ from a PNG file's, once the newest
// picture is painted.
async function pixelsDifferingFrom(page, pngFile) {
  await page.evaluate(() => plateTest.frames(0));
  return (await compareWithPng(page, readFileSync(pngFile).toString("base64"))).differ;
}

// A request the plate leaves without an answer: the page gives up on it
// after its wait, says so in the error box and goes on; the node box at the
// resting pointer, whose question was the one lost, answers again on the
// next rest, and the plate still takes the page's commands.
async function lostAnswer() {
  const page = await openPage();
  try {
    await page.evaluate(() => plateTest.hold(true));
    for (const line of ["text 60", "attach 90", "create", "up left 60 60", "up right 700 400", "idle 3", "view search"])
      await page.evaluate((l) => plateTest.line(l), line);
    await page.evaluate(() => plateTest.dropAnswer(plateTest.requests.SearchInfo, 1000));
    const p = await plate(page);
    const point = await imagePoint(page, ...p.nodeAt[Number(p.start)]);
    await page.mouse.move(...point);
    await waitFor(page, "a request without an answer opens the error box", () => page.$eval("#ErrorBox", (d) => d.open));
    equal(await text(page, "ErrorText"),
          "Der Graph hat auf eine Frage der Seite nicht geantwortet. Die Seite arbeitet weiter; was sie gefragt hat, fehlt diesmal.",
          "the box says that the plate did not answer");
    check(await page.$eval("#SearchInfo", (e) => e.hidden), "the node box shows no answer it did not get");
    await page.keyboard.press("Enter");
    await waitFor(page, "OK closes the box", async () => !(await page.$eval("#ErrorBox", (d) => d.open)));

    await page.mouse.move(5, 650);
    await page.mouse.move(...point);
    await waitFor(page, "the next rest shows the node's figures again", () =>
      page.$eval("#SearchInfo", (e) => !e.hidden && /^Knoten \d+ \(Start\): G 0 /.test(e.textContent)));
    await page.click("#ButtonPause");
    await waitFor(page, "the plate still takes the page's commands", async () => (await plate(page)).paused === "1");
  } finally {
    await page.close();
  }
}

// The toggle and F2 switch the view on the held plate and the page paints
// plate-replay's pictures with and without it; the box at the resting
// pointer; F3 and StepFrame run one frame each and leave the pause; the
// help by its button and F1; the buttons by keyboard and for screen readers.
async function searchView() {
  const lines = ["text 60", "attach 90", "create", "up left 60 60", "up right 700 400", "idle 3"];
  const dir = mkdtempSync(join(tmpdir(), "plate-web-"));
  const plain = join(dir, "plain.png"), search = join(dir, "search.png");
  const page = await openPage();
  try {
    execFileSync(replayPath, ["--no-window"], {
      input: [...lines, `snapshot ${plain}`, "view search", `snapshot ${search}`, ""].join("\n") });
    await page.evaluate(() => plateTest.hold(true));
    for (const line of lines)
      await page.evaluate((l) => plateTest.line(l), line);
    equal(await page.$eval("#SearchView", (b) => b.getAttribute("aria-pressed")), "false", "the search view is off at start");
    equal(await pixelsDifferingFrom(page, plain), 0, "with the view off the page paints the plate's own picture");

    await page.click("#SearchView");
    await waitFor(page, "the toggle switches the view on",
                  () => page.$eval("#SearchView", (b) => b.getAttribute("aria-pressed") === "true"));
    equal(await pixelsDifferingFrom(page, search), 0, "with the view on the page paints plate-replay's search view");
    await accessible(page, "with the search view on");

    // The pointer resting on a node shows its figures; the move reaches the plate as before.
    const p = await plate(page);
    const [nx, ny] = p.nodeAt[Number(p.start)];
    await page.mouse.move(...(await imagePoint(page, nx, ny)));
    await waitFor(page, "the resting pointer shows the node's figures", () =>
      page.$eval("#SearchInfo", (e) => !e.hidden && /^Knoten \d+ \(Start\): G 0 \+ H \d+ = F \d+, expandiert$/.test(e.textContent)));
    equal((await plate(page)).mouse, `${nx},${ny}`, "the pointer still moves the plate's mouse");
    await page.mouse.move(5, 650);
    await waitFor(page, "the box goes when the pointer leaves", () => page.$eval("#SearchInfo", (e) => e.hidden));

    await page.keyboard.press("F2");
    await waitFor(page, "F2 switches the view off",
                  () => page.$eval("#SearchView", (b) => b.getAttribute("aria-pressed") === "false"));
    equal(await pixelsDifferingFrom(page, plain), 0, "switched off again, the plain picture is back");

    // One frame at a time on a paused plate.
    await page.click("#ButtonPause");
    await waitFor(page, "Pause stops the plate", async () => (await plate(page)).paused === "1");
    const color = await background(page);
    for (const [what, press] of [["F3", () => page.keyboard.press("F3")], ["StepFrame", () => page.click("#StepFrame")]]) {
      const before = await page.evaluate(() => plateTest.dump());
      await press();
      await waitFor(page, `${what} runs a frame`, async () => (await page.evaluate(() => plateTest.dump())) !== before);
      equal([(await plate(page)).paused, await background(page)], ["1", color], `${what} leaves the pause and the colour`);
    }
    const script = await page.evaluate(() => plateTest.session());
    check(/\nview search\n(move \d+ \d+\n)*view plain\npause\nstep\nstep\ndump\n$/.test(script),
          "the session carries the view and each frame stepped as one step", script.slice(-80));
    const replayed = execFileSync(process.execPath, [nodeRunner], { input: script }).toString();
    check(replayed === (await page.evaluate(() => plateTest.dump())), "the session replays to the stepped plate");

    // The help, by its button and by F1; it names the keys, the marks and the fingers.
    await page.click("#SearchHelpButton");
    await waitFor(page, "the ? button opens the help", () => page.$eval("#SearchHelp", (d) => d.open));
    const helpText = await text(page, "SearchHelpText");
    check(["F2: Suchansicht ein / aus", "weißes Quadrat", "Tippen mit zwei Fingern die mittlere"]
      .every((t) => helpText.includes(t)), "the help names the keys, the marks and the fingers", helpText);
    await accessible(page, "with the help open");
    await page.keyboard.press("Escape");
    await waitFor(page, "Escape closes the help", () => page.$eval("#SearchHelp", (d) => !d.open));
    await page.keyboard.press("F1");
    await waitFor(page, "F1 opens the help", () => page.$eval("#SearchHelp", (d) => d.open));
    await page.click("#SearchHelpClose");
    await waitFor(page, "Schließen closes it", () => page.$eval("#SearchHelp", (d) => !d.open));

    await page.focus("#OpenScript");
    const order = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press("Tab");
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    equal(order, ["SearchView", "StepFrame", "SearchHelpButton"], "the view's buttons follow in the tab order");
    await page.keyboard.press(" ");
    await waitFor(page, "the ? button works from the keyboard", () => page.$eval("#SearchHelp", (d) => d.open));
  } finally {
    rmSync(dir, { recursive: true, force: true });
    await page.close();
  }
}

// ---- The tempo ----------------------------------------------------------------

async function tempo() {
  const page = await openPage();
  equal(await page.$$eval("#Tempo option", (all) => all.map((o) => o.value)), ["max", "60", "25", "10", "2"],
        "the Tempo select offers max, 60, 25, 10 and 2");
  equal([await page.$eval("#Tempo", (e) => e.value), await page.$eval("#Tempo", (e) => e.closest("#Beyond") !== null)],
        ["max", true], "it starts at max, below the window's area");
  await page.focus("#ScrollBar1");
  await page.keyboard.press("t");
  await waitFor(page, "t goes to the next tempo", async () => (await page.$eval("#Tempo", (e) => e.value)) === "60");
  await page.select("#Tempo", "2");
  await typeCount(page, "40");
  await page.click("#Button_Create");
  await waitFor(page, "40 nodes", async () => (await text(page, "Label2")) === "40");
  // Loose bounds: at 2 a second the worker sleeps between frames, at max it does not.
  const slow = await framesRun(page, 1500);
  check(slow <= 5, "at 2 frames a second the plate runs no frame that is not due", `${slow} frames in 1.5 s`);
  await page.select("#Tempo", "max");
  const fast = await framesRun(page, 500);
  check(fast > 20, "at max the frames follow one another again", `${fast} frames in 0.5 s`);
  const script = await page.evaluate(() => plateTest.session());
  check(/(^|\n)tempo 60\n(.*\n)*tempo 2\n(.*\n)*tempo max\n/.test(script), "the session carries each tempo chosen", script.slice(0, 120));
  const replayed = execFileSync(process.execPath, [nodeRunner], { input: script }).toString();
  check(replayed === (await page.evaluate(() => plateTest.dump())), "and replays to the page's plate");
  // A tempo outside the key's round, as a script sets it, gets an option of its own.
  await page.focus("#ScrollBar1");
  await page.evaluate(() => plateTest.line("tempo 30"));
  await waitFor(page, "a script's tempo 30 shows in the select", () =>
    page.$eval("#Tempo", (e) => e.value === "30" && e.selectedOptions[0].textContent === "30 Bilder/s"));
  await accessible(page, "with the Tempo select");
  await page.close();
}

// ---- The plate by keyboard ---------------------------------------------------

async function keyboardPlate() {
  const lines = ["up middle 300 200", "up middle 360 200", "up middle 300 260", "up middle 700 420", "move 50 60", "pause"];
  const page = await openPage();
  await page.evaluate(() => plateTest.hold(true));
  for (const line of lines)
    await page.evaluate((l) => plateTest.line(l), line);
  await page.focus("#ScrollBar_DistRot");
  await page.keyboard.press("Tab");
  equal(await page.evaluate(() => document.activeElement.id), "ImagePaint", "Tab after the last bar reaches the plate");
  await waitFor(page, "the cursor's node is announced", async () => (await text(page, "PlateCursorInfo")) === "Knoten 0");
  for (const key of ["ArrowRight", "s", "ArrowLeft", "ArrowDown", "z", "k"])
    await page.keyboard.press(key);
  await waitFor(page, "k places a node", async () => (await plate(page)).nodes === "5");
  const byMouse = execFileSync(process.execPath, [nodeRunner], {
    input: [...lines, "up left 360 200", "up right 300 260", "up middle 300 260", "dump", ""].join("\n") }).toString();
  equal(await page.evaluate(() => plateTest.dump()), byMouse,
        "start, goal and a new node by keyboard leave the plate the same choices by mouse leave, pointer and pause kept");
  await page.keyboard.press("F2");
  await page.keyboard.press("F3"); // a search on the plate as it stands now
  await page.keyboard.press("ArrowUp");
  await waitFor(page, "with the view on the announcement gives G, H and F", async () =>
    /^Knoten 0: G \d+ \+ H \d+ = F \d+/.test(await text(page, "PlateCursorInfo")));
  await accessible(page, "with the plate focused");
  // Without the focus on the plate, s picks nothing.
  await page.focus("#ScrollBar1");
  const before = await page.evaluate(() => plateTest.dump());
  await page.keyboard.press("s");
  await page.evaluate(() => plateTest.ready());
  equal(await page.evaluate(() => plateTest.dump()), before, "s without the plate's focus picks nothing");
  await page.close();
}

// The search step by step: buttons and keys send pause and trace lines, the
// page paints what plate-replay paints for them, the open list is a real
// table, the comparison holds what `search` prints for each rule.
async function searchTrace() {
  const lines = ["text 60", "attach 90", "create", "up left 60 60", "up right 700 400", "idle 3"];
  const dir = mkdtempSync(join(tmpdir(), "plate-trace-"));
  const page = await openPage();
  try {
    const shot = (name, more) => {
      const file = join(dir, `${name}.png`);
      execFileSync(replayPath, ["--no-window"], { input: [...lines, ...more, `snapshot ${file}`, ""].join("\n") });
      return file;
    };
    await page.evaluate(() => plateTest.hold(true));
    for (const line of lines)
      await page.evaluate((l) => plateTest.line(l), line);
    await page.click("#TraceNext");
    await waitFor(page, "the first trace button pauses the running plate", async () => (await plate(page)).paused === "1");
    await page.evaluate(() => plateTest.ready());
    equal(await pixelsDifferingFrom(page, shot("step0", ["pause", "trace 0"])), 0,
          "the first step shows what plate-replay shows for trace 0");
    await page.keyboard.press("n");
    await page.keyboard.press("n");
    await page.evaluate(() => plateTest.ready());
    await waitFor(page, "n goes on one expansion a press", async () =>
      (await pixelsDifferingFrom(page, shot("step2", ["pause", "trace 2"]))) === 0);

    await page.keyboard.press("o");
    await waitFor(page, "o shows the open list as a table", () => page.$eval("#OpenListTable", (t) => !t.hidden));
    await waitFor(page, "the table holds the list, the next entry on top", () => page.$eval("#OpenListTable", (t) =>
      t.tBodies[0].rows.length > 0 && t.tBodies[0].rows[0].cells[6].textContent === "▶ nächster"));
    equal(await page.$eval("#OpenListTable", (t) => [t.caption !== null, [...t.tHead.rows[0].cells].map((c) => c.scope)]),
          [true, ["col", "col", "col", "col", "col", "col", "col"]], "the open list is a table with a caption and headers");

    await page.click("#CompareButton");
    const printed = execFileSync(replayPath, ["--no-window"], {
      input: [...lines, "search astar", "search dijkstra", "search greedy", ""].join("\n") }).toString();
    const expanded = [...printed.matchAll(/expanded=(\d+)/g)].map((m) => m[1]);
    await waitFor(page, "the comparison holds the expansions that search prints", () => page.$eval("#CompareTable",
      (t, want) => [...t.tBodies[0].rows].map((r) => r.cells[2].textContent).join() === want.join(), expanded));
    check(await page.$eval("#CompareNote", (p) => p.textContent.includes("kürzesten")), "the comparison says why no rule is sure");
    await accessible(page, "with the trace, its table and the comparison");

    await page.select("#TraceRule", "dijkstra");
    await page.keyboard.press("r");
    await waitFor(page, "r takes the next rule", () => page.$eval("#TraceRule", (s) => s.value === "greedy"));
    await page.keyboard.press("e");
    await page.keyboard.press("Escape");
    await page.evaluate(() => plateTest.ready());
    const script = await page.evaluate(() => plateTest.session());
    check(/\npause\ntrace 0\ntrace 1\ntrace 2\nrule dijkstra\nrule greedy\ntrace \d+\ntrace off\ndump\n$/.test(script),
          "the session carries the trace and the rule", script.slice(-120));
    const replayed = execFileSync(process.execPath, [nodeRunner], { input: script }).toString();
    check(replayed === (await page.evaluate(() => plateTest.dump())), "the session replays to the same plate");
  } finally {
    rmSync(dir, { recursive: true, force: true });
    await page.close();
  }
}

// The prediction game: its button below the window starts it and pauses the
// plate, a click on the plate is a guess answered in the box below, q ends
// it and the left button picks the start again; the session carries the
// guess as a line and replays to the page's plate.
const quizLattice = ["attach 12", ...[[100, 100], [110, 100], [120, 100], [130, 100], [100, 110], [110, 110],
                                     [120, 110], [130, 110]].map(([x, y]) => `up middle ${x} ${y}`),
                     "idle", "up left 100 100", "up right 130 110", "idle"];

async function quiz() {
  const lines = quizLattice;
  const page = await openPage();
  await page.evaluate(() => plateTest.hold(true));
  for (const line of lines)
    await page.evaluate((l) => plateTest.line(l), line);
  equal(await page.$eval("#QuizButton", (b) => [b.textContent, b.closest("#Beyond") !== null, b.getAttribute("aria-pressed")]),
        ["Vorhersage", true, "false"], "the game's button stands below the window's area, off at start");
  await page.click("#QuizButton");
  await waitFor(page, "the button starts the game and pauses the plate", async () =>
    (await plate(page)).paused === "1" && (await page.$eval("#QuizButton", (b) => b.getAttribute("aria-pressed"))) === "true" &&
    (await page.$eval("#QuizBox", (b) => !b.hidden)));
  // The box below the window makes the page fit itself anew: click where the plate stands once it has.
  let point = await imagePoint(page, 110, 100);
  await waitFor(page, "the page stands still after the game's box showed", async () => {
    const before = point;
    point = await imagePoint(page, 110, 100);
    return before.join() === point.join();
  });
  await page.mouse.click(...point);
  await waitFor(page, "a click on the plate is a guess, answered at once", async () =>
    (await text(page, "QuizScore")) === "1 von 1 richtig" && (await text(page, "QuizSaid")).startsWith("Richtig! Knoten 1 "));
  equal((await plate(page)).start, "0", "the click did not pick a new start");
  await accessible(page, "with the game's box");
  await page.focus("#ScrollBar1");
  await page.keyboard.press("q");
  await waitFor(page, "q ends the game", async () =>
    (await text(page, "QuizSaid")) === "Spiel beendet: 1 von 1 richtig." &&
    (await page.$eval("#QuizButton", (b) => b.getAttribute("aria-pressed"))) === "false");
  await page.mouse.click(...(await imagePoint(page, 110, 100)));
  await waitFor(page, "after the game the left button picks the start again", async () => (await plate(page)).start === "1");
  const script = await page.evaluate(() => plateTest.session());
  check(/\nquiz on\n(move \d+ \d+\n)*guess \d+ \d+\n(move \d+ \d+\n)*quiz off\n(move \d+ \d+\n)*up left \d+ \d+\ndump\n$/.test(script),
        "the session carries the game and the guess as lines", script.slice(-160));
  const replayed = execFileSync(process.execPath, [nodeRunner], { input: script }).toString();
  equal(replayed, "guess node=1 next=1 right=1 score=1/1\n" + (await page.evaluate(() => plateTest.dump())),
        "the session replays to the page's guess and plate");
  await page.close();
}

// While the game asks, the open list's table keeps the answer to itself, and
// s at the keyboard's cursor (on the start at first) guesses there as the
// left button does; the session carries it as a guess.
async function quizTableAndCursor() {
  const page = await openPage();
  await page.evaluate(() => plateTest.hold(true));
  for (const line of quizLattice)
    await page.evaluate((l) => plateTest.line(l), line);
  await page.click("#QuizButton");
  await waitFor(page, "the game starts", async () => (await plate(page)).paused === "1");
  await page.keyboard.press("o");
  await waitFor(page, "during the game the table marks no entry as taken next", () => page.$eval("#OpenListTable", (t) =>
    !t.hidden && t.tBodies[0].rows.length > 1 &&
    [...t.tBodies[0].rows].every((r) => r.cells[6].textContent === "" && !r.classList.contains("next"))));
  await page.focus("#ImagePaint");
  await page.keyboard.press("s");
  await waitFor(page, "s guesses at the cursor's node", async () => (await text(page, "QuizScore")) === "0 von 1 richtig");
  equal((await plate(page)).start, "0", "s did not pick a new start during the game");
  const script = await page.evaluate(() => plateTest.session());
  check(/\nquiz on\n(move \d+ \d+\n)*guess 100 100\n/.test(script), "the session carries the key's guess", script.slice(-120));
  await page.close();
}

try {
  const page = await openPage();
  await layout(page);
  await accessible(page, "at start");
  await commands(page);
  await pauseAndToggle(page);
  await scrollBars(page);
  await errorBox(page);
  await page.close();
  await session();
  await scriptPlayback();
  await sessionOnFullPlate();
  await liveRegion();
  await fingers();
  await tablet768();
  await phone();
  await largeScreen();
  await samePixels();
  await searchView();
  await lostAnswer();
  await tempo();
  await keyboardPlate();
  await searchTrace();
  await quiz();
  await quizTableAndCursor();
  await language();
  await responsiveness();
} catch (error) {
  check(false, "the browser test runs to its end", error.stack);
} finally {
  await browser.close();
}
console.log(failures ? `${failures} check(s) failed` : "all checks passed");
process.exit(failures ? 1 : 0);
