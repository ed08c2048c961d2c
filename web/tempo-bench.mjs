// The tempo benchmark of the page: for each tempo (max, 60, 25, 10, 2) on an
// empty plate and on 40 nodes, the frames a second the worker ran and the
// processor time of every process of the browser over the same seconds, in
// percent of one core (from /proc: the browser and all its children). A
// plate that is not due sleeps, so a slow tempo should cost little.
//
//   node web/tempo-bench.mjs [chromium|firefox] [--seconds S] PAGE.html
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const browserName = ["chromium", "firefox"].includes(args[0]) ? args.shift() : "chromium";
let seconds = 4;
if (args[0] === "--seconds") {
  args.shift();
  seconds = Number(args.shift());
}
if (args.length !== 1 || !(seconds > 0)) {
  console.error("usage: node tempo-bench.mjs [chromium|firefox] [--seconds S] PAGE.html");
  process.exit(2);
}
const browser = await puppeteer.launch(browserName === "firefox"
  ? { browser: "firefox", executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr", headless: true }
  : { executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
      args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [] });
const ticks = 100; // clock ticks a second, as /proc counts them

// User and system ticks of the browser's process and all its descendants.
function treeTicks(root) {
  const parent = new Map(), used = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name))
      continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      used.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch { /* gone meanwhile */ }
  }
  let sum = 0;
  for (const [pid, t] of used) {
    for (let p = pid; p; p = parent.get(p))
      if (p === root) { sum += t; break; }
  }
  return sum;
}

const root = browser.process().pid;
const page = await browser.newPage();
await page.setViewport({ width: 1000, height: 700 });
await page.goto(pathToFileURL(resolve(args[0])).href);
await page.waitForFunction(() => window.plateTest !== undefined);
await page.evaluate(() => plateTest.ready());
console.log(`tempo-bench: ${browserName} ${await browser.version()}, ${seconds} s a setting; frames a second / CPU % of one core\n`);
console.log("| nodes | max | 60 | 25 | 10 | 2 |\n|---:|---|---|---|---|---|");
for (const nodes of [0, 40]) {
  if (nodes) {
    await page.evaluate((n) => { plateTest.line(`text ${n}`); plateTest.line("create"); }, nodes);
  }
  let row = `| ${nodes} |`;
  for (const tempo of ["max", "60", "25", "10", "2"]) {
    await page.select("#Tempo", tempo);
    await new Promise((r) => setTimeout(r, 500));
    const frames = await page.evaluate(() => plateTest.frameCount());
    const cpu = treeTicks(root), begun = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const wall = (Date.now() - begun) / 1000;
    const ran = (await page.evaluate(() => plateTest.frameCount())) - frames;
    row += ` ${(ran / wall).toFixed(1)} / ${Math.round(100 * (treeTicks(root) - cpu) / ticks / wall)} % |`;
  }
  console.log(row);
}
await browser.close();
