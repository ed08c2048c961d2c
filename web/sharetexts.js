// The link's and the lessons' texts are the catalogues' "share." keys
// (texts/*.txt); shareText("copyLink") reads "share.copy-link" in the
// language the page shows now.
"use strict";
(() => {
  const key = (name) => "share." + name.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
  window.plateFace.shareText = (name) => pageTexts.tx(key(name));
  window.plateFace.shareKey = key;
  window.plateFace.shareLanguage = () => pageTexts.language();
})();
