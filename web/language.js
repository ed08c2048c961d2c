// The page's language: a choice below the window, and the one a link asks
// for (`?lang=en`, or `lang=en` in the fragment). The plate hears it as the
// script line `lang CODE`, so its captions, messages, help and figures follow
// and a saved session carries it; the page's own texts follow at once.
import { send } from "./channel.js";
import { onScriptLanguage } from "./face.js";
import { pageTexts } from "./texts.js";

const choice = document.getElementById("Beyond").appendChild(document.createElement("select"));
choice.id = "LanguageChoice";
pageTexts.bind(choice, { title: "page.language-tip", label: "page.language-tip" });
for (const code of pageTexts.languages()) {
  const option = choice.appendChild(document.createElement("option"));
  option.value = code;
  option.textContent = pageTexts.name(code);
}
choice.value = pageTexts.language();

// The one way the page changes its language; a code the page has no
// catalogue of changes nothing.
export function chooseLanguage(code) {
  if (code === pageTexts.language() || !pageTexts.setLanguage(code))
    return false;
  send(`lang ${code}`);
  choice.value = code;
  return true;
}
choice.addEventListener("change", () => chooseLanguage(choice.value));
// A script that the page plays says `lang` to the plate itself; the page follows.
onScriptLanguage((code) => {
  if (pageTexts.setLanguage(code))
    choice.value = code;
});
const asked = pageTexts.languageFromAddress(location.href);
if (asked)
  chooseLanguage(asked);
