// A layout for fingers: on a narrow touch screen (coarse pointer, under 600
// CSS px wide) the page opens with the plate across the full width and the
// window's controls below it as targets of at least 44 x 44 CSS px, with
// their names, values and keys unchanged: the very elements, laid out anew.
// The button "Fensteransicht" below them brings the designed layout back
// (one tap), and "Fingeransicht" this one again. A link ending in #fingers
// or #fenster opens the page in that layout on any screen.
import "./fingers.css";
import { pageTexts } from "./texts.js";

const narrowTouch = window.matchMedia("(pointer: coarse) and (max-width: 599px)");

const button = document.createElement("button");
button.id = "LayoutSwitch";
button.type = "button";
document.getElementById("Beyond").appendChild(button);
const show = (fingers) => {
  document.body.classList.toggle("fingers", fingers);
  pageTexts.bind(button, fingers ? { text: "page.window-layout", title: "page.window-layout-tip" }
                                 : { text: "page.finger-layout", title: "page.finger-layout-tip" });
  window.dispatchEvent(new Event("resize")); // the window's fit follows the layout
};
// A link may ask for either layout: page.html#fingers, page.html#fenster.
const fingers = location.hash === "#fingers" || (narrowTouch.matches && location.hash !== "#fenster");
button.hidden = !narrowTouch.matches && location.hash !== "#fingers";
button.addEventListener("click", () => show(!document.body.classList.contains("fingers")));
show(fingers);
