// The page at any size: the landmark and the heading a screen reader looks
// for, and the boxes beside the window (help, error, the pointer's figures)
// grown with the window, so that on a projector every text stays readable.
// The window and the row below it are scaled as a whole by fit.js.
// On a wide screen (a projector, a laptop) the page's own controls stand in a
// column beside the window instead of below it, so the window takes the
// screen's height.
import "./layout.css";
import { pageTexts } from "./texts.js";

const stage = document.getElementById("Stage");
stage.setAttribute("role", "main");
const heading = document.createElement("h1");
heading.id = "PageHeading";
heading.className = "offscreen";
pageTexts.bind(heading, { text: "page.heading" });
stage.insertBefore(heading, stage.firstChild);
