// A layout for fingers: on a narrow touch screen (coarse pointer, under 600
// CSS px wide) the page opens with the plate across the full width and the
// window's controls below it as targets of at least 44 x 44 CSS px, with
// their names, values and keys unchanged: the very elements, laid out anew.
// The button "Fensteransicht" below them brings the designed layout back
// (one tap), and "Fingeransicht" this one again. A link ending in #fingers
// or #fenster opens the page in that layout on any screen.
"use strict";
(() => {
  const narrowTouch = window.matchMedia("(pointer: coarse) and (max-width: 599px)");
  const style = document.createElement("style");
  style.textContent = `
  body.fingers #Stage { position: static; transform: none !important; width: 100%; }
  body.fingers #MovePlate { width: 100%; height: auto; display: flex; flex-wrap: wrap; align-items: center;
                            gap: 8px; padding: 0 0 8px 0; overflow: visible; font-size: 16px; }
  body.fingers #MovePlate > :not(#ImagePaint) { margin-left: 8px; }
  body.fingers #MovePlate > *, body.fingers .group > * { position: static !important; }
  body.fingers #ImagePaint { order: -1; flex: 0 0 100%; width: 100% !important; height: auto !important; }
  body.fingers #GroupBox1, body.fingers .group > .frame { display: none; }
  body.fingers .label, body.fingers .group { font-size: 16px; line-height: 20px; }
  body.fingers .group { display: flex; flex-wrap: wrap; align-items: center; gap: 8px; width: calc(100% - 16px) !important;
                        height: auto !important; }
  body.fingers .group > .caption { flex: 0 0 100%; padding: 0; }
  body.fingers #MovePlate button, body.fingers #MovePlate input { min-width: 44px; width: auto !important;
                        height: 44px !important; padding: 0 10px; font-size: 16px; }
  body.fingers #Edi_NrRed { width: 5em !important; }
  body.fingers #MovePlate .scrollbar { flex: 0 0 calc(100% - 16px); width: calc(100% - 16px) !important; height: 44px !important;
                            position: relative !important; left: auto !important; top: auto !important; }
  body.fingers #Label1 { order: 1; } body.fingers #Label2 { order: 2; } body.fingers #Edi_NrRed { order: 3; }
  body.fingers #Button_Create { order: 4; } body.fingers #Lbl_Pfad { order: 5; } body.fingers #ButtonPause { order: 6; }
  body.fingers #Button_Delete { order: 7; } body.fingers #Button2 { order: 8; } body.fingers #Label3 { order: 9; }
  body.fingers #Label_Radius { order: 10; } body.fingers #ScrollBar1 { order: 11; } body.fingers #GroupBox2 { order: 12; }
  body.fingers #GroupBox3 { order: 13; }
  body.fingers #Label7 { order: 1; } body.fingers #LabelDistRed { order: 2; } body.fingers #ScrollBar_DistRot { order: 3; }
  body.fingers #Label15 { order: 4; } body.fingers #Lbl_RepelDistRot { order: 5; } body.fingers #SB_RepelDistRot { order: 6; }
  body.fingers #Label6 { order: 1; } body.fingers #Label4 { order: 2; } body.fingers #Label5 { order: 3; }
  body.fingers #MovePlate .group .scrollbar { flex-basis: 100%; width: 100% !important; margin-left: 0; }
  body.fingers .scrollbar > .arrow::after { top: 15px; }
  body.fingers #Beyond { width: 100%; font-size: 16px; gap: 8px; padding: 8px; }
  body.fingers #Beyond button, body.fingers #Beyond select { height: 44px; min-width: 44px; padding: 0 10px; }
  #LayoutSwitch[hidden] { display: none; }`;
  document.head.appendChild(style);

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
})();
