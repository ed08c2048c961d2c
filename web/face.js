// What the plate reports, shown as the window shows it: the captions, the
// status in its colour, the background, the bars and the count box, and
// the plate image's text alternative. The page decides nothing itself.
import { on, sentLines } from "./channel.js";
import { showBars, showCountText } from "./controls.js";
import { Message } from "./protocol.js";
import { pageTexts, tx } from "./texts.js";

const $ = (id) => document.getElementById(id);
const form = $("MovePlate");
const image = $("ImagePaint");
// What the plate shows at start, until it reports.
$("Lbl_Pfad").textContent = tx("status.none");
image.setAttribute("aria-label", tx("page.plate", 0, tx("page.plate-no-path")));

// A script's lang line changed the plate's language: the page's own texts
// follow, by the hand of the page's language choice (language.js).
let followLanguage = null;
export const onScriptLanguage = (handler) => { followLanguage = handler; };

// lines: how many of this page's lines the plate had taken when it showed this.
function showFace(face, lines) {
  // A caption is only touched when it changes: the status is a live
  // region, announced once per found or lost path.
  const caption = (id, value) => { if ($(id).textContent !== value) $(id).textContent = value; };
  caption("Label2", face.count);
  caption("Label_Radius", face.radius);
  caption("LabelDistRed", face.attach);
  caption("Lbl_RepelDistRot", face.repel);
  caption("Lbl_Pfad", face.status);
  const caughtUp = lines === sentLines();
  if (caughtUp && face.language !== pageTexts.language() && followLanguage)
    followLanguage(face.language);
  $("Lbl_Pfad").style.color = face.statusColor;
  // What the figures line says: the path's edges and length; with the view on, the search's work.
  const description = tx("page.plate", face.nodes, face.found ? tx("page.plate-path", face.edges, face.length) : tx("page.plate-no-path")) +
                      (face.view ? tx("page.plate-view", face.expanded, face.open) : "");
  if (image.getAttribute("aria-label") !== description)
    image.setAttribute("aria-label", description);
  form.style.backgroundColor = face.background;
  // A bar the user moves on ahead of the plate keeps its own position.
  if (caughtUp)
    showBars(face.bars);
  showCountText(face.text);
}
on(Message.Face, (m) => showFace(m.face, m.lines));
