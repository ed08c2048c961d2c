// ESLint for the page, its worker, the build's bundler and the browser
// tests: the recommended rules, each file with the globals it runs among,
// and the page's messages only by the names protocol.js gives them.
import js from "@eslint/js";
import globals from "globals";

// A message's cmd or type spelled as a bare string, where protocol.js has its name.
const bareMessage = (properties) => ({
  selector: `Property[key.name=/^(${properties})$/][value.type='Literal'], ` +
            "BinaryExpression[operator=/^[!=]==$/][left.property.name=/^(cmd|type)$/][right.type='Literal']",
  message: "Name messages by protocol.js (Request, Message), not by a bare string.",
});

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["**/*.js", "**/*.mjs"],
    languageOptions: { ecmaVersion: 2022, sourceType: "module" },
    rules: {
      "no-unused-vars": ["error", { args: "after-used", caughtErrors: "none" }],
      "eqeqeq": "error",
      "no-var": "error",
      "prefer-const": "error",
    },
  },
  {
    files: ["*.js"],
    ignores: ["worker.js"],
    languageOptions: { globals: globals.browser },
    rules: { "no-restricted-syntax": ["error", bareMessage("cmd")] },
  },
  {
    files: ["worker.js"],
    languageOptions: { globals: { ...globals.worker, createPlateModule: "readonly" } },
    rules: { "no-restricted-syntax": ["error", bareMessage("cmd|type")] },
  },
  {
    // The tests and benchmarks run in node, and hand the page functions that
    // run in it, with the test build's hooks.
    files: ["*.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser, plateTest: "readonly", plateLink: "readonly" } },
  },
  {
    // What the browser test itself puts into the page.
    files: ["browser-test.mjs"],
    languageOptions: { globals: { axe: "readonly", statusChanges: "readonly", $click: "readonly" } },
  },
];
