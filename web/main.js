// The page: the window's face, which forwards every command to the plate's
// worker, shows the captions and colours the plate reports and paints the
// newest finished frame at each display refresh, and decides nothing
// itself; then what the page offers beyond the window. The modules run in
// this order, which is also the order of the controls they add below the
// window.
import "./texts.js";
import "./channel.js";
import "./errorbox.js";
import "./face.js";
import "./paint.js";
import "./controls.js";
import "./pointer.js";
import "./touch.js";
import "./fit.js";
import "./searchview.js";
import "./searchtrace.js";
import "./playback.js";
import "./files.js";
import "./tempo.js";
import "./platekeys.js";
import "./layout.js";
import "./fingers.js";
import "./quiz.js";
import "./sharetexts.js";
import "./lessons.js";
import "./link.js";
import "./language.js";
