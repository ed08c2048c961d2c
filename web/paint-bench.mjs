// The paint benchmark: how many of the worker's frames the page puts on the
// screen, at 500, 1000 and 2000 nodes at attach 115. For each case the page
// creates the nodes, settles for a second, then counts over a few seconds
// the display refreshes, the frames the worker ran and the frames the page
// painted. The page can paint no more than min(refreshes, frames); the last
// column but one is how much of that it managed; the last is the time the
// page's main thread spends putting one frame on the canvas. Given more pages (NAME=PAGE.html,
// e.g. an older build), it measures them in turn, case by case, in one run;
// with --rounds R it does that R times, the pages' order turned each round,
// and ends with each page's median and least share per case.
//
//   node web/paint-bench.mjs [chromium|firefox] [--rounds R] [--nodes N,N,...] PAGE.html|NAME=PAGE.html ...
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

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
const browser = await puppeteer.launch(browserName === "firefox"
  ? { browser: "firefox", executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr", headless: true }
  : { executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
      args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [] });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function measure(pagePath, nodes) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(pathToFileURL(resolve(pagePath)).href);
  await page.waitForFunction(() => window.plateTest !== undefined);
  await page.evaluate((n) => plateTest.line(`text ${n}`).then(() => plateTest.line("create")), nodes);
  await sleep(Settle);
  const before = await page.evaluate(() => plateTest.paintCount());
  const start = Date.now();
  await sleep(Count);
  const after = await page.evaluate(() => plateTest.paintCount());
  const elapsed = (Date.now() - start) / 1000;
  await page.close();
  const rate = (key) => (after[key] - before[key]) / elapsed;
  const perPaint = (after.paintMs - before.paintMs) / Math.max(1, after.paints - before.paints);
  return [rate("refreshes"), rate("frames"), rate("paints"), perPaint];
}

console.log("| nodes | page | refreshes/s | worker frames/s | paints/s | paints / min(refreshes, frames) | ms a paint |");
console.log("|---:|---|---:|---:|---:|---:|---:|");
const rows = new Map(); // "nodes | page" -> [frames/s, share] of every round
try {
  for (let round = 0; round < rounds; ++round) {
    for (const nodes of cases) {
      const order = pages.map((_, i) => pages[(i + round) % pages.length]);
      for (const [name, pagePath] of order) {
        const [refreshes, frames, paints, perPaint] = await measure(pagePath, nodes);
        const share = paints / Math.min(refreshes, frames);
        const key = `${nodes} | ${name}`;
        rows.set(key, [...(rows.get(key) || []), [frames, share]]);
        console.log(`| ${nodes} | ${name} | ${refreshes.toFixed(1)} | ${frames.toFixed(1)} | ${paints.toFixed(1)} | ` +
                    `${(100 * share).toFixed(0)} % | ${perPaint.toFixed(2)} |`);
      }
    }
  }
} finally {
  await browser.close();
}
if (rounds > 1) {
  const percent = (x) => `${(100 * x).toFixed(0)} %`;
  const median = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  console.log(`\n| nodes | page | median worker frames/s | median share of ${rounds} | least share |`);
  console.log("|---:|---|---:|---:|---:|");
  for (const [key, list] of rows) {
    const shares = list.map((row) => row[1]);
    console.log(`| ${key} | ${median(list.map((row) => row[0])).toFixed(1)} | ` +
                `${percent(median(shares))} | ${percent(Math.min(...shares))} |`);
  }
}
