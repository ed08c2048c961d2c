// The link's and the lessons' texts are the catalogues' "share." keys
// (texts/*.txt); shareText("copyLink") reads "share.copy-link" in the
// language the page shows now.
import { pageTexts } from "./texts.js";

export const shareKey = (name) => "share." + name.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
export const shareText = (name) => pageTexts.tx(shareKey(name));
