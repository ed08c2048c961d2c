// The browser test of the plate passed on by link and of the ready lessons,
// in headless Chromium or Firefox, the page opened from disk: a link made
// from a session, opened in a fresh page, plays to the plate plate-replay
// prints for the link's script; a cut, altered, oversized or garbled link
// shows its error box and leaves a working empty plate; every lesson of the
// menu plays to plate-replay's plate without a box; l brings the menu.
//
//   node web/share-test.mjs build-web/astar-graph-test.html build/plate-replay docs/lessons [chromium|firefox]
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { gunzipSync, gzipSync } from "node:zlib";
import { launchBrowser } from "./launch-browser.mjs";

const [pagePath, replayPath, lessonsDir, browserName = "chromium"] = process.argv.slice(2);
if (!pagePath || !replayPath || !lessonsDir || !["chromium", "firefox"].includes(browserName)) {
  console.error("usage: node share-test.mjs PAGE.html PLATE-REPLAY LESSONS-DIR [chromium|firefox]");
  process.exit(2);
}
const pageUrl = pathToFileURL(resolve(pagePath)).href;

let failures = 0;
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok || !detail ? "" : `: ${detail}`}`);
  if (!ok)
    ++failures;
}
const equal = (actual, expected, what) => check(actual === expected, what, actual.length + expected.length < 400 ?
  `got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}` :
  `first difference at ${[...actual].findIndex((c, i) => c !== expected[i])}`);
// The last dump of what a runner printed (a lesson may print search lines before it).
const lastDump = (printed) => printed.slice(printed.lastIndexOf("plate nodes="));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// plate-replay on the plate alone: what it prints for the script.
const desktop = (script) => execFileSync(replayPath, ["--no-window"], { input: script }).toString();

const browser = await launchBrowser(browserName);
console.log(`browser: ${await browser.version()}`);

async function openPage(url = pageUrl) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => check(false, "the page runs without a script error", error.message));
  await page.setViewport({ width: 792, height: 700 });
  await page.goto(url);
  await page.waitForFunction(() => window.plateTest !== undefined && window.plateLink !== undefined);
  await page.evaluate(() => plateTest.ready());
  return page;
}
const dump = (page) => page.evaluate(() => plateTest.dump());
const text = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);

// Polls until predicate holds; false after timeout ms.
async function until(predicate, timeout = 20000) {
  for (const end = Date.now() + timeout; Date.now() < end; await sleep(50))
    if (await predicate())
      return true;
  return false;
}

// ---- The link's round trip ---------------------------------------------------

// A session with the search view on, ended paused so that the plate stands
// still once played: the link opened in a fresh page plays to its plate.
async function roundTrip() {
  const page = await openPage();
  await page.evaluate(() => plateTest.hold(true));
  for (const line of ["attach 90", "text 60", "create"])
    await page.evaluate((l) => plateTest.line(l), line);
  await page.evaluate(() => plateTest.frames(25));
  for (const line of ["up left 40 40", "up right 730 410"])
    await page.evaluate((l) => plateTest.line(l), line);
  await page.click("#SearchView");
  await page.evaluate(() => plateTest.frames(5));
  await page.click("#ButtonPause");
  await page.evaluate(() => plateTest.ready());
  const held = await dump(page);
  const link = await page.evaluate(() => plateLink.make());
  check(link.startsWith(pageUrl + "#s=") && /^[A-Za-z0-9_-]+$/.test(link.slice(pageUrl.length + 3)),
        "the link is the page's address with URL-safe base64 after #s=", link.slice(0, 120));
  const script = gunzipSync(Buffer.from(link.slice(pageUrl.length + 3), "base64url")).toString();
  check(/\nview search\n/.test(script) && /\npause\n$/.test(script) && !/dump/.test(script),
        "the link's script is the session, with its view line, and no dump", script);
  equal(desktop(script + "dump\n"), held, "plate-replay plays the link's script to the page's plate");
  console.log(`link: ${link.length - pageUrl.length} characters after the address for ${script.length} bytes of script`);

  // The button: on the clipboard, or where that is refused, in a box to copy.
  await page.click("#CopyLink");
  const copied = await until(async () => (await text(page, "CopyLinkSaid")) !== "" ||
                                         page.$eval("#LinkBox", (d) => d.open), 5000);
  const boxed = await page.$eval("#LinkBox", (d) => d.open);
  check(copied, "Link kopieren says it copied, or shows the link to copy",
        boxed ? "box" : await text(page, "CopyLinkSaid"));
  if (boxed)
    equal(await page.$eval("#LinkBoxField", (e) => e.value), link, "the box holds the same link");
  else
    equal(await text(page, "CopyLinkSaid"), "Link in der Zwischenablage", "the page says the link is copied");
  await page.close();

  const fresh = await openPage(link);
  check(await until(async () => (await dump(fresh)) === held), "the link opened in a fresh page plays to the same plate");
  check(!(await fresh.$eval("#ErrorBox", (d) => d.open)), "a good link opens no box");
  await fresh.close();
}

// ---- Damaged links -------------------------------------------------------------

async function damagedLinks() {
  const good = gzipSync(Buffer.from("attach 90\ntext 60\ncreate\nidle 12\n" + "move 100 100\n".repeat(30))).toString("base64url");
  const altered = good.slice(0, 20) + (good[20] === "A" ? "B" : "A") + good.slice(21);
  // A few kB of link that would unpack to 4 MiB of script.
  const large = gzipSync(Buffer.from("# x\n".repeat(1 << 20)), { level: 9 }).toString("base64url");
  const Broken = "Der Link ist beschädigt oder unvollständig: das Skript darin lässt sich nicht lesen. Der Graph bleibt leer.";
  const TooLarge = "Das Skript in diesem Link ist größer als 1 MiB und wird nicht abgespielt. Der Graph bleibt leer.";
  const cases = [
    ["cut", good.slice(0, good.length - 12), Broken],
    ["altered", altered, Broken],
    ["not base64", "!!nicht*base64!!", Broken],
    ["no gzip", Buffer.from("text 40\ncreate\n").toString("base64url"), Broken],
    ["empty", "", Broken],
    ["too large", large, TooLarge],
  ];
  for (const [name, fragment, message] of cases) {
    const page = await openPage(`${pageUrl}#s=${fragment}`);
    check(await until(() => page.$eval("#ErrorBox", (d) => d.open), 10000), `a ${name} link opens the error box`);
    equal(await text(page, "ErrorText"), message, `a ${name} link: the box says why`);
    await page.keyboard.press("Enter");
    check(await until(async () => !(await page.$eval("#ErrorBox", (d) => d.open))), `a ${name} link: OK closes the box`);
    equal((await dump(page)).split("\n")[0].split(" ")[1], "nodes=0", `a ${name} link leaves the plate empty`);
    await page.click("#Button_Create");
    check(await until(async () => (await text(page, "Label2")) === "40"), `a ${name} link: the page goes on working`);
    await page.close();
  }
}

// ---- The lessons -------------------------------------------------------------------

async function lessons() {
  const files = readdirSync(lessonsDir).filter((f) => f.endsWith(".script")).sort();
  const page = await openPage();
  const offered = await page.$$eval("#Lessons option", (os) => os.map((o) => o.value).filter((v) => v));
  equal(JSON.stringify(offered), JSON.stringify(files.map((f) => f.replace(/\.script$/, ""))),
        "the menu offers every lesson of docs/lessons/, in order");
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press("l");
  equal(await page.evaluate(() => document.activeElement.id), "Lessons", "l brings the focus to the lessons");
  await page.evaluate(() => plateTest.hold(true));
  for (const file of files) {
    const name = file.replace(/\.script$/, "");
    const script = readFileSync(join(lessonsDir, file), "utf8");
    let done = false;
    const played = page.evaluate(() => plateTest.played()).then(() => { done = true; });
    await page.select("#Lessons", name);
    // On a plate that holds nodes the page asks first.
    await until(async () => done || await page.$eval("#PlayConfirm", (d) => d.open), 5000);
    if (await page.$eval("#PlayConfirm", (d) => d.open))
      await page.click("#PlayReplace");
    check(await until(async () => done || await page.$eval("#ErrorBox", (d) => d.open)) && done &&
          !(await page.$eval("#ErrorBox", (d) => d.open)), `lesson ${name} plays without an error box`);
    await played;
    equal(await dump(page), lastDump(desktop(script + "dump\n")), `lesson ${name} plays to plate-replay's plate`);
  }
  await page.close();
}

try {
  await roundTrip();
  await damagedLinks();
  await lessons();
} catch (error) {
  check(false, "the test runs to its end", error.stack);
} finally {
  await browser.close();
}
console.log(failures ? `${failures} check(s) failed` : "all checks passed");
process.exit(failures ? 1 : 0);
