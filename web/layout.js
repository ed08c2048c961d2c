// The page at any size: the landmark and the heading a screen reader looks
// for, and the boxes beside the window (help, error, the pointer's figures)
// grown with the window, so that on a projector every text stays readable.
// The window and the row below it are scaled as a whole by the page's fit().
"use strict";
(() => {
  const stage = document.getElementById("Stage");
  stage.setAttribute("role", "main");
  const heading = document.createElement("h1");
  heading.id = "PageHeading";
  heading.className = "offscreen";
  heading.textContent = "A* in Graph: Suche auf einem Graphen aus treibenden Knoten";
  stage.insertBefore(heading, stage.firstChild);

  const style = document.createElement("style");
  style.textContent = `
  .offscreen { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
  #Beyond label, #Beyond select { font: inherit; }
  #Beyond select { height: 24px; }
  /* The boxes outside the scaled window grow with it, never below their designed size. */
  #ErrorBox, #SearchHelp { zoom: max(1, var(--stage-scale, 1)); }
  #SearchInfo { font-size: max(11px, calc(11px * var(--stage-scale, 1))); }`;
  document.head.appendChild(style);
})();
