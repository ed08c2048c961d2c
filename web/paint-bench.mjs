// The paint benchmark: how many of the worker's frames the page puts on the
// screen, at 500, 1000 and 2000 nodes at attach 115. For each case the page
// creates the nodes, settles for a second, then counts over a few seconds
// the display refreshes, the frames the worker ran and the frames the page
// painted. The page can paint no more than min(refreshes, frames); the last
// column is how much of that it managed. Given more pages (NAME=PAGE.html,
// e.g. an older build), it measures them in turn, case by case, in one run.
//
//   node web/paint-bench.mjs [chromium|firefox] PAGE.html|NAME=PAGE.html ...
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [browserName, ...pageArgs] = process.argv.slice(2);
if (!["chromium", "firefox"].includes(browserName) || pageArgs.length === 0) {
  console.error("usage: node paint-bench.mjs chromium|firefox PAGE.html|NAME=PAGE.html ...");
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
  return [rate("refreshes"), rate("frames"), rate("paints")];
}

console.log("| nodes | page | refreshes/s | worker frames/s | paints/s | paints / min(refreshes, frames) |");
console.log("|---:|---|---:|---:|---:|---:|");
try {
  for (const nodes of [500, 1000, 2000]) {
    for (const [name, pagePath] of pages) {
      const [refreshes, frames, paints] = await measure(pagePath, nodes);
      const share = paints / Math.min(refreshes, frames);
      console.log(`| ${nodes} | ${name} | ${refreshes.toFixed(1)} | ${frames.toFixed(1)} | ${paints.toFixed(1)} | ${(100 * share).toFixed(0)} % |`);
    }
  }
} finally {
  await browser.close();
}
