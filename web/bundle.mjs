// Puts the page's modules together into one classic script, for a page that
// opens from disk (where the browser loads no module files) and a worker
// started from a Blob. Each module runs once, in the order the browser runs
// a module graph: depth first, every import before the module that makes it.
// Each becomes a function scope that returns its exports; an import becomes
// a const taken from that object. The stylesheets the modules import go
// into the CSS output once each, in that same order, as if each were a
// module that imports nothing.
//
// What it reads is the plain part of the module syntax, at the start of a
// line: `import { a, b as c } from "./x.js";`, `import * as x from "./x.js";`,
// `import "./x.js";`, `import "./x.css";`, and `export` before a function,
// class or const declaration, or `export { a, b as c };`. An import is a copy
// taken once the imported module has run, not a live binding, so `export
// let` and `export var` are refused, as is anything else it does not read.
//
//   node bundle.mjs --out FILE.js [--css FILE.css] [--path DIR ...] ENTRY.js ...
//
// A specifier "./name" is looked for beside the importing file, then in each
// --path directory in turn (the build's generated modules live there).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";

function fail(message) {
  console.error(`bundle.mjs: ${message}`);
  process.exit(1);
}

function parseArguments(argv) {
  const options = { out: null, css: null, paths: [], entries: [] };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === "--out" || a === "--css" || a === "--path") {
      if (i + 1 >= argv.length)
        fail(`${a} needs a value`);
      const value = argv[++i];
      if (a === "--path")
        options.paths.push(resolve(value));
      else
        options[a.slice(2)] = resolve(value);
    } else if (a.startsWith("--"))
      fail(`unknown option ${a}`);
    else
      options.entries.push(resolve(a));
  }
  if (!options.out || options.entries.length === 0)
    fail("usage: node bundle.mjs --out FILE.js [--css FILE.css] [--path DIR ...] ENTRY.js ...");
  return options;
}

function locate(specifier, from, paths) {
  if (!specifier.startsWith("./") || specifier.slice(2).includes("/"))
    fail(`${from}: only "./name" specifiers are read, not "${specifier}"`);
  for (const dir of [dirname(from), ...paths]) {
    const file = join(dir, specifier.slice(2));
    if (existsSync(file))
      return file;
  }
  return fail(`${from}: "${specifier}" is not beside it nor in any --path`);
}

// "a, b as c" -> [["a", "a"], ["b", "c"]]: the name outside, the name inside.
function names(list, where) {
  return list.split(",").map((s) => s.trim()).filter(Boolean).map((item) => {
    const m = /^([A-Za-z_$][\w$]*)(?:\s+as\s+([A-Za-z_$][\w$]*))?$/.exec(item);
    if (!m)
      fail(`${where}: cannot read "${item}"`);
    return [m[1], m[2] || m[1]];
  });
}

const ImportLine = /^import\s+(?:\{([^}]*)\}\s+from\s+|\*\s+as\s+([A-Za-z_$][\w$]*)\s+from\s+)?"([^"]+)";[ \t]*$/gm;
const ExportDeclaration = /^export\s+((?:async\s+)?function\*?|class|const)\s+([A-Za-z_$][\w$]*)/gm;
const ExportList = /^export\s*\{([^}]*)\}\s*;[ \t]*$/gm;

function bundle({ out, css, paths, entries }) {
  const modules = new Map(); // file -> { variable, code }
  const order = [];          // files in the order they run
  const styles = [];         // stylesheets in that order
  const visiting = new Set();
  const variableOf = (file) => `$$${basename(file, ".js").replace(/[^\w$]/g, "_")}`;
  const variables = new Map();

  function visit(file, chain) {
    if (modules.has(file))
      return;
    if (visiting.has(file))
      fail(`modules import each other: ${[...chain, file].map((f) => basename(f)).join(" -> ")}`);
    visiting.add(file);
    const variable = variableOf(file);
    if (variables.has(variable) && variables.get(variable) !== file)
      fail(`${file} and ${variables.get(variable)} share a name`);
    variables.set(variable, file);

    let source = readFileSync(file, "utf8");
    const imports = [];
    source = source.replace(ImportLine, (_, list, namespace, specifier) => {
      const target = locate(specifier, file, paths);
      if (target.endsWith(".css")) {
        if (list || namespace)
          fail(`${file}: a stylesheet is imported for its rules only`);
        if (!styles.includes(target))
          styles.push(target);
        return "";
      }
      visit(target, [...chain, file]);
      const from = variableOf(target);
      if (namespace)
        imports.push(`const ${namespace} = ${from};`);
      else if (list !== undefined)
        imports.push(`const { ${names(list, file).map(([o, i]) => (o === i ? o : `${o}: ${i}`)).join(", ")} } = ${from};`);
      return "";
    });
    const exported = [];
    source = source.replace(ExportDeclaration, (_, kind, name) => { exported.push([name, name]); return `${kind} ${name}`; });
    source = source.replace(ExportList, (_, list) => { exported.push(...names(list, file).map(([i, o]) => [i, o])); return ""; });
    const left = /^(import|export)\b.*$/m.exec(source);
    if (left)
      fail(`${file}: cannot bundle "${left[0].trim()}" (see the head of bundle.mjs for what it reads)`);

    const returned = exported.map(([inside, outside]) => (inside === outside ? inside : `${outside}: ${inside}`)).join(", ");
    const code = `// ${basename(file)}\nconst ${variable} = (() => {\n"use strict";\n${imports.join("\n")}\n` +
                 `${source.trimEnd()}\nreturn Object.freeze({ ${returned} });\n})();\n`;
    visiting.delete(file);
    modules.set(file, code);
    order.push(file);
  }

  for (const entry of entries)
    visit(entry, []);
  writeFileSync(out, order.map((file) => modules.get(file)).join("\n"));
  if (css)
    writeFileSync(css, styles.map((file) => `/* ${basename(file)} */\n${readFileSync(file, "utf8").trimEnd()}\n`).join(""));
  else if (styles.length)
    fail(`stylesheets are imported (${styles.map((f) => basename(f)).join(", ")}) but no --css output is given`);
}

bundle(parseArguments(process.argv.slice(2)));
