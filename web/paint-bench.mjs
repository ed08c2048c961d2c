// The paint benchmark: how many of the worker's frames the page puts on the
// screen, at 500, 1000 and 2000 nodes at attach 115. For each case the page
// creates the nodes, settles for a second, then counts over a few seconds
// the display refreshes, the frames the worker ran and the frames the page
// painted. The page can paint no more than min(refreshes, frames); the
// share column is how much of that it managed. Then come the time the page's
// main thread spends putting one frame on the canvas, and the pictures a
// second the page was sent but passed over for a newer one, each a copy made
// for nothing. Given more pages (NAME=PAGE.html, e.g. an older build), it
// measures them in turn, case by case, in one run;
// with --rounds R it does that R times, the pages' order turned each round,
// and ends with each page's median and least share per case.
//
//   node web/paint-bench.mjs [chromium|firefox] [--rounds R] [--nodes N,N,...] PAGE.html|NAME=PAGE.html ...
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launchBrowser } from "./launch-browser.mjs";

const [browserName, ...args] = process.argv.slice(2);
let rounds = 1, cases = [500, 1000, 2000];
const pageArgs = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === "--rounds")
    rounds = Number(args[++i]);
  else if (args[i] === "--nodes")
    cases = String(args[++i]).split(",").map(Number);
  else
    pageArgs.push(args[i]);
}
if (!["chromium", "firefox"].includes(browserName) || pageArgs.length === 0 ||
    !(rounds >= 1) || !cases.every((n) => n >= 1)) {
  console.error("usage: node paint-bench.mjs chromium|firefox [--rounds R] [--nodes N,N,...] PAGE.html|NAME=PAGE.html ...");
  process.exit(2);
}
const pages = pageArgs.map((arg) => arg.includes("=") ? arg.split("=") : ["page", arg]);
const Settle = 1000, Count = 4000; // ms
const browser = await launchBrowser(browserName);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function measure(pagePath, nodes) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(pathToFileURL(resolve(pagePath)).href);
  await page.waitForFunction(() => window.plateTest !== undefined);
  await page.evaluate((n) => plateTest.line(`text ${n}`).then(() => plateTest.line("create")), nodes);
  await sleep(Settle);
  const timed = await page.evaluate(() => typeof plateTest.paintTimeline === "function");
  if (timed)
    await page.evaluate(() => plateTest.paintTimeline(true));
  const before = await page.evaluate(() => plateTest.paintCount());
  const start = Date.now();
  await sleep(Count);
  const after = await page.evaluate(() => plateTest.paintCount());
  const elapsed = (Date.now() - start) / 1000;
  const timeline = timed ? await page.evaluate(() => plateTest.paintTimeline(false)) : null;
  await page.close();
  const rate = (key) => (after[key] - before[key]) / elapsed;
  const perPaint = (after.paintMs - before.paintMs) / Math.max(1, after.paints - before.paints);
  return [rate("refreshes"), rate("frames"), rate("paints"), perPaint, rate("passedOver") || 0,
          timeline ? paintable(timeline) : NaN];
}

// Of the refreshes in the timeline, the share that a page could have painted
// a picture at, over the share it did: a refresh can show a new picture only
// if the worker had one ready since the refresh before. Two pictures ready
// between the same two refreshes can never both be shown, so where the
// worker's frames come at about the display's rate, jitter alone keeps the
// paints below min(refreshes, frames); this tells that apart from the page
// falling behind.
function paintable({ pictures, refreshes }) {
  let attainable = 0, painted = 0, p = 0;
  while (p < pictures.length && pictures[p] <= refreshes[0][0])
    ++p;
  for (let i = 1; i < refreshes.length; ++i) {
    painted += refreshes[i][1];
    if (p < pictures.length && pictures[p] <= refreshes[i][0]) {
      ++attainable;
      while (p < pictures.length && pictures[p] <= refreshes[i][0])
        ++p;
    }
  }
  return painted / Math.max(1, attainable);
}

console.log("| nodes | page | refreshes/s | worker frames/s | paints/s | paints / min(refreshes, frames) | " +
            "paints / refreshes after a new picture | ms a paint | passed over/s |");
console.log("|---:|---|---:|---:|---:|---:|---:|---:|---:|");
const rows = new Map(); // "nodes | page" -> [frames/s, share, paintable share] of every round
const percent = (x) => Number.isNaN(x) ? "–" : `${(100 * x).toFixed(0)} %`;
try {
  for (let round = 0; round < rounds; ++round) {
    for (const nodes of cases) {
      const order = pages.map((_, i) => pages[(i + round) % pages.length]);
      for (const [name, pagePath] of order) {
        const [refreshes, frames, paints, perPaint, passedOver, ofPaintable] = await measure(pagePath, nodes);
        const share = paints / Math.min(refreshes, frames);
        const key = `${nodes} | ${name}`;
        rows.set(key, [...(rows.get(key) || []), [frames, share, ofPaintable]]);
        console.log(`| ${nodes} | ${name} | ${refreshes.toFixed(1)} | ${frames.toFixed(1)} | ${paints.toFixed(1)} | ` +
                    `${percent(share)} | ${percent(ofPaintable)} | ${perPaint.toFixed(2)} | ${passedOver.toFixed(1)} |`);
      }
    }
  }
} finally {
  await browser.close();
}
if (rounds > 1) {
  const median = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  console.log(`\n| nodes | page | median worker frames/s | median share of ${rounds} | least share | ` +
              "median paints / refreshes after a new picture | least |");
  console.log("|---:|---|---:|---:|---:|---:|---:|");
  for (const [key, list] of rows) {
    const column = (k) => list.map((row) => row[k]);
    console.log(`| ${key} | ${median(column(0)).toFixed(1)} | ${percent(median(column(1)))} | ` +
                `${percent(Math.min(...column(1)))} | ${percent(median(column(2)))} | ${percent(Math.min(...column(2)))} |`);
  }
}
