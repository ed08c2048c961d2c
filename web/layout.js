// The page at any size: the landmark and the heading a screen reader looks
// for, and the boxes beside the window (help, error, the pointer's figures)
// grown with the window, so that on a projector every text stays readable.
// The window and the row below it are scaled as a whole by the page's fit().
// On a wide screen (a projector, a laptop) the page's own controls stand in a
// column beside the window instead of below it, so the window takes the
// screen's height.
"use strict";
(() => {
  const stage = document.getElementById("Stage");
  stage.setAttribute("role", "main");
  const heading = document.createElement("h1");
  heading.id = "PageHeading";
  heading.className = "offscreen";
  pageTexts.bind(heading, { text: "page.heading" });
  stage.insertBefore(heading, stage.firstChild);

  const style = document.createElement("style");
  style.textContent = `
  .offscreen { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
  #Beyond label, #Beyond select { font: inherit; }
  #Beyond select { height: 24px; }
  /* The boxes outside the scaled window grow with it, never below their designed size. */
  #ErrorBox, #SearchHelp { zoom: max(1, var(--stage-scale, 1)); }
  #SearchInfo { font-size: max(11px, calc(11px * var(--stage-scale, 1))); }
  @media (min-aspect-ratio: 3/2) {
    body:not(.fingers) #Stage { width: 1092px; display: flex; align-items: flex-start; }
    body:not(.fingers) #MovePlate { flex: none; }
    body:not(.fingers) #Beyond { flex: none; width: 300px; align-content: flex-start; }
  }`;
  document.head.appendChild(style);
})();
