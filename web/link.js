// A plate passed on by link. "Link kopieren" puts on the clipboard this
// page's address with a fragment "#s=" carrying the session so far as a
// script: gzip (the browser's own CompressionStream; its checksum and length
// tell a cut or altered link from a good one), then URL-safe base64 without
// padding. Opening such an address plays the script as an opened script file
// does (playback.js), so it ends on the same plate. A fragment that cannot be
// read, or whose script would pass MaxScriptBytes (counted while it is
// decompressed, so a small link cannot fill the memory), gets the error box,
// and the page goes on with its empty plate.
import "./link.css";
import { beyondButton, make } from "./beyond.js";
import { ask } from "./channel.js";
import { showError } from "./errorbox.js";
import { playScript } from "./playback.js";
import { Request } from "./protocol.js";
import { shareKey, shareText } from "./sharetexts.js";

const Prefix = "#s=";
export const MaxScriptBytes = 1 << 20; // 1 MiB of script, the longest line any runner reads
// Chromium takes addresses of up to 2 MiB; Firefox takes longer ones.
const MaxLinkChars = 2 * 1024 * 1024;

class TooLarge extends Error {}

const toBase64Url = (bytes) => {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
};
const fromBase64Url = (text) => {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1)
    throw new Error("not URL-safe base64");
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/") + "==".slice(0, (4 - text.length % 4) % 4));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
};
const gzip = (bytes) =>
  new Response(new Blob([bytes]).stream().pipeThrough(new CompressionStream("gzip"))).arrayBuffer();
const gunzip = async (bytes) => {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip")).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done)
      break;
    size += value.length;
    if (size > MaxScriptBytes) {
      reader.cancel().catch(() => {});
      throw new TooLarge();
    }
    parts.push(value);
  }
  return new Blob(parts);
};

// The session carries the page's `view` and `lang` lines as the page sent
// them, so the script alone gives the same texts and picture in any runner.

// The address that plays the session so far; null when it is too long.
export const makeLink = async () => {
  const session = new TextDecoder().decode(await ask({ cmd: Request.Session }));
  const script = session.replace(/(^|\n)dump\n$/, "$1");
  const packed = toBase64Url(new Uint8Array(await gzip(new TextEncoder().encode(script))));
  const link = location.href.replace(/#.*$/, "") + Prefix + packed;
  return link.length > MaxLinkChars ? null : link;
};

const copy = beyondButton("CopyLink", shareKey("copyLink"), shareKey("copyLinkTitle"), "");
copy.removeAttribute("aria-keyshortcuts");
const said = copy.parentElement.appendChild(make("span", { id: "CopyLinkSaid" }));
said.setAttribute("role", "status");
// Where the clipboard refuses (a browser that asks first, a page without
// the right), the link stands in a box to copy by hand.
const box = document.body.appendChild(make("dialog", { id: "LinkBox" }));
box.setAttribute("aria-labelledby", "LinkBoxText");
box.appendChild(make("p", { id: "LinkBoxText", textContent: shareText("noClipboard") }));
const field = box.appendChild(make("input", { id: "LinkBoxField", readOnly: true }));
box.appendChild(make("form", { method: "dialog" })).appendChild(make("button", { textContent: "OK" }));
// The page fits the window and what lies below it to the screen; it grew.
const refit = () => window.dispatchEvent(new Event("resize"));
refit();

copy.addEventListener("click", async () => {
  said.textContent = "";
  let link;
  try {
    link = await makeLink();
  } catch {
    return; // the error box says the plate did not answer
  }
  if (!link) {
    showError(shareText("linkTooLong"));
    return;
  }
  try {
    await navigator.clipboard.writeText(link);
    said.textContent = shareText("copied");
    refit();
  } catch {
    field.value = link;
    box.showModal();
    field.select();
  }
});

// An address with a script in it: played once, as the page opens.
const openLink = async (fragment) => {
  let script;
  try {
    script = await gunzip(fromBase64Url(fragment.slice(Prefix.length)));
  } catch (error) {
    showError(shareText(error instanceof TooLarge ? "linkTooLarge" : "linkBroken"));
    return false;
  }
  playScript(script);
  return true;
};
// Whether the address the page opened with carried a script that plays.
export const opened = location.hash.startsWith(Prefix) ? openLink(location.hash) : Promise.resolve(false);
