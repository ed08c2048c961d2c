// Beyond the window: the session so far as a script that replays to the
// plate shown now, and a script file, opened or dropped, played here.
import { ask } from "./channel.js";
import { playScript } from "./playback.js";
import { Request } from "./protocol.js";

const $ = (id) => document.getElementById(id);
$("SaveSession").addEventListener("click", async () => {
  let script;
  try {
    script = await ask({ cmd: Request.Session });
  } catch {
    return; // the error box says the plate did not answer
  }
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([script], { type: "text/plain" }));
  link.download = "sitzung.script";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});
$("OpenScript").addEventListener("click", () => $("ScriptFile").click());
$("ScriptFile").addEventListener("change", (event) => {
  if (event.target.files.length)
    playScript(event.target.files[0]);
  event.target.value = "";
});
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
  event.preventDefault();
  const file = event.dataTransfer && event.dataTransfer.files[0];
  if (file)
    playScript(file);
});
