// The plate by keyboard in the page: the plate image joins the tab order at
// its end; while it has the focus the arrows move the keyboard's cursor from
// node to node and s, z and k (the key table's cursor-start, cursor-goal,
// cursor-node) pick at it as the left, right and middle buttons do. A pick is
// the button's own `up` line at the cursor's node, so it moves no pointer and
// a saved session carries it. The cursor's node is announced: its number, and
// G, H and F while the search view is on.
"use strict";
(() => {
  const { worker, ask, image } = window.plateFace;
  const keyActions = window.plateFace.keyActions = window.plateFace.keyActions || {};
  const form = document.getElementById("MovePlate");

  // Last in the document's order, where the tab order wants it; its place on
  // the screen stays the image's own in the group box.
  const group = image.parentElement;
  image.style.left = `${group.offsetLeft + image.offsetLeft}px`;
  image.style.top = `${group.offsetTop + image.offsetTop}px`;
  form.appendChild(image);
  image.tabIndex = 0;
  image.setAttribute("aria-keyshortcuts", "ArrowLeft ArrowRight ArrowUp ArrowDown s z k");
  // A click of any button on the plate leaves the focus where it was, as in the window.
  image.addEventListener("mousedown", (event) => event.preventDefault());

  const style = document.createElement("style");
  style.textContent = `
  #ImagePaint:focus-visible { outline: 2px solid #ff40ff; outline-offset: 1px; }
  .offscreen { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }`;
  document.head.appendChild(style);
  // What a screen reader says of the cursor's node, outside the window's area.
  const said = document.getElementById("Stage").parentElement.appendChild(document.createElement("div"));
  said.id = "PlateCursorInfo";
  said.className = "offscreen";
  said.setAttribute("role", "status");
  said.setAttribute("aria-live", "polite");

  let focused = false;
  const cursor = async (message) => {
    const text = await ask({ cmd: "cursor", shown: focused, ...message });
    if (focused && said.textContent !== text)
      said.textContent = text;
    return text;
  };
  image.addEventListener("focus", () => { focused = true; cursor({}); });
  image.addEventListener("blur", () => { focused = false; cursor({}); });

  const Arrows = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };
  image.addEventListener("keydown", (event) => {
    const move = Arrows[event.key];
    if (move === undefined || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
      return;
    event.preventDefault(); // the page does not scroll
    cursor({ move });
  });
  // During the prediction game the left button guesses (page.js), and so does s.
  keyActions["cursor-start"] = () => cursor({ pick: window.plateFace.guessing ? "guess" : "left" });
  keyActions["cursor-goal"] = () => cursor({ pick: "right" });
  keyActions["cursor-node"] = () => cursor({ pick: "middle" });

  // The figures change under a resting cursor as the plate runs: say them
  // again when the view is switched.
  let viewOn = false;
  worker.addEventListener("message", (event) => {
    if (event.data.type === "face" && event.data.face.view !== viewOn) {
      viewOn = event.data.face.view;
      if (focused)
        cursor({});
    }
  });
})();
