// The bundler's test: a small module graph bundled and run in a fresh
// context must run each module once, every import before its importer and in
// the order of the imports, with the values and names it imports; the
// stylesheets come out once each, in that order, as if each were a module. What the bundler cannot
// keep as the browser would (a live binding, a default export, a cycle, a
// path outside the directories) is refused with its reason.
//
//   node web/bundle-test.mjs
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const bundler = join(dirname(fileURLToPath(import.meta.url)), "bundle.mjs");
let failures = 0;
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok || !detail ? "" : `: ${detail}`}`);
  if (!ok)
    ++failures;
}

// Bundles files ({ name: source }, "gen/NAME" made by the build) from the
// entries; gives { code, css } or { error }.
function bundle(files, entries) {
  const dir = mkdtempSync(join(tmpdir(), "bundle-test-"));
  try {
    mkdirSync(join(dir, "gen"));
    for (const [name, source] of Object.entries(files))
      writeFileSync(join(dir, name), source);
    const out = join(dir, "out.js"), css = join(dir, "out.css");
    try {
      execFileSync(process.execPath, [bundler, "--out", out, "--css", css, "--path", join(dir, "gen"),
                                      ...entries.map((e) => join(dir, e))], { stdio: "pipe" });
    } catch (error) {
      return { error: error.stderr.toString() };
    }
    return { code: readFileSync(out, "utf8"), css: readFileSync(css, "utf8") };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// main imports b and c; b imports c under another name and the generated
// module; c imports nothing. Each says when it runs.
const graph = {
  "main.js": `import "./main.css";\nimport { twice as double, Name } from "./b.js";\nimport * as c from "./c.js";\n` +
             `log.push("main " + double(c.base) + " " + Name + " " + c.label());\n`,
  "b.js": `import "./b.css";\nimport "./main.css";\nimport {\n  base,\n  label as cLabel,\n} from "./c.js";\n` +
          `import { Made } from "./made.js";\nlog.push("b " + base + " " + cLabel() + " " + Made);\n` +
          `export function twice(n) { return 2 * n; }\nconst name = "B";\nexport { name as Name };\n`,
  "c.js": `log.push("c");\nexport const base = 21;\nexport async function later() {}\nexport class Thing {}\n` +
          `export const label = () => "C";\n`,
  "hooks.js": `import { base } from "./c.js";\nlog.push("hooks " + base);\n`,
  "main.css": "#main { color: red; }\n",
  "b.css": "#b { color: blue; }\n",
  "gen/made.js": `log.push("made");\nexport const Made = "M";\n`,
};
{
  const { code, css, error } = bundle(graph, ["main.js", "hooks.js"]);
  check(!error, "the graph bundles", error);
  if (!error) {
    const context = { log: [] };
    vm.runInNewContext(code, context);
    const ran = JSON.stringify(context.log);
    check(ran === JSON.stringify(["c", "made", "b 21 C M", "main 42 B C", "hooks 21"]),
          "each module runs once, its imports first and in their order, with the names and values imported", ran);
    check(css === "/* main.css */\n#main { color: red; }\n/* b.css */\n#b { color: blue; }\n",
          "each stylesheet comes once, where it would run as a module of its own", JSON.stringify(css));
    check(/"use strict"/.test(code) && !/^(import|export)\b/m.test(code), "the bundle is a strict classic script");
  }
}

// What is refused, and the reason it gives.
const refused = [
  ["a cycle", { "a.js": `import "./b.js";\n`, "b.js": `import "./a.js";\n` }, /import each other: a\.js -> b\.js -> a\.js/],
  ["a live binding", { "a.js": `export let count = 0;\n` }, /cannot bundle "export let count = 0;"/],
  ["a default export", { "a.js": `export default 1;\n` }, /cannot bundle "export default 1;"/],
  ["a default import", { "a.js": `import b from "./b.js";\n`, "b.js": `` }, /cannot bundle "import b from/],
  ["a path outside", { "a.js": `import "../b.js";\n` }, /only "\.\/name" specifiers/],
  ["a module that is nowhere", { "a.js": `import "./gone.js";\n` }, /"\.\/gone\.js" is not beside it nor in any --path/],
  ["names from a stylesheet", { "a.js": `import { x } from "./a.css";\n`, "a.css": "" }, /imported for its rules only/],
];
for (const [what, files, reason] of refused) {
  const { error } = bundle(files, ["a.js"]);
  check(error !== undefined && reason.test(error), `${what} is refused with its reason`, error || "bundled");
}

console.log(failures ? `${failures} check(s) failed` : "all checks passed");
process.exit(failures ? 1 : 0);
