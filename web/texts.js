// The page's texts: the same catalogues as the program's (texts/*.txt, put
// into BuiltInCatalogues by the build), read the same way, and the language
// the page shows now. German at start. Elements that carry a text say so by
// key (data-text, data-title, data-label) and follow every change.
import { BuiltInCatalogues } from "./catalogues.js";

export const pageTexts = (() => {
  // `key = text` a line; "\n" a line break, "\\" a backslash; '#' comments.
  function parse(source) {
    const catalogue = new Map();
    for (const raw of source.split("\n")) {
      const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
      if (/^\s*(#|$)/.test(line))
        continue;
      const at = line.indexOf(" = ");
      if (at > 0)
        catalogue.set(line.slice(0, at), line.slice(at + 3).replace(/\\([n\\])/g, (_, c) => (c === "n" ? "\n" : "\\")));
    }
    return catalogue;
  }
  const catalogues = new Map(Object.entries(BuiltInCatalogues).map(([code, source]) => [code, parse(source)]));
  let chosen = "de";
  const listeners = [];

  // The text of key in the chosen language (German where it has none), with
  // "%1", "%2", ... replaced by the further arguments.
  function tx(key, ...args) {
    const text = catalogues.get(chosen).get(key) ?? catalogues.get("de").get(key) ?? key;
    return text.replace(/%([1-9])/g, (place, n) => (n <= args.length ? String(args[n - 1]) : place));
  }

  // Shows element's text, title or accessible name from the catalogue from now on.
  function bind(element, keys) {
    for (const [what, key] of Object.entries(keys))
      element.dataset[what] = key;
    show(element);
    return element;
  }
  function show(element) {
    const { text, title, label } = element.dataset;
    if (text)
      element.textContent = tx(text);
    if (title)
      element.title = tx(title);
    if (label)
      element.setAttribute("aria-label", tx(label));
  }

  // The language a link asks for: `?lang=en` in its query, or `lang=en` among
  // the parts of its fragment (parts separated by '&'); null when it asks for
  // none the page knows.
  function languageFromAddress(address) {
    const url = new URL(address, "file:///");
    let code = url.searchParams.get("lang");
    if (!code)
      for (const part of url.hash.slice(1).split("&"))
        if (part.startsWith("lang="))
          code = decodeURIComponent(part.slice(5));
    return code && catalogues.has(code) ? code : null;
  }

  // Every text of the page in the language of code; false for one it has no catalogue of.
  function setLanguage(code) {
    if (!catalogues.has(code))
      return false;
    chosen = code;
    document.documentElement.lang = code;
    for (const element of document.querySelectorAll("[data-text], [data-title], [data-label]"))
      show(element);
    for (const listener of listeners)
      listener(code);
    return true;
  }

  return {
    tx, bind, setLanguage, languageFromAddress,
    language: () => chosen,
    languages: () => [...catalogues.keys()],
    name: (code) => catalogues.get(code).get("language.name") ?? code,
    onLanguage: (listener) => listeners.push(listener),
  };
})();
export const tx = pageTexts.tx;
// The page's fixed texts, German at start, from the catalogue too.
pageTexts.setLanguage("de");
