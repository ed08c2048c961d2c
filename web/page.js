// The page is the window's face: it forwards every command to the plate's
// worker, shows the captions and colours the plate reports, and paints the
// newest finished frame at each display refresh. It decides nothing itself.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const form = $("MovePlate");
  const image = $("ImagePaint");
  const context = image.getContext("2d");
  const errorBox = $("ErrorBox");

  // The worker's code lives in this very file, so the page opens from disk.
  const source = $("PlateWorker").textContent;
  const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
  const post = (message, transfer) => worker.postMessage(message, transfer || []);

  // Frames that the page has been handed but not painted yet: only the newest counts.
  let waiting = null; // { buffer, width, height, serial }
  let paintedSerial = 0;
  const paintedWaiters = []; // [serial, resolve] of the test hook

  // The count box's text as the plate last got it from this page, so a
  // script's text line shows in the box and the page's own do not echo.
  let sentText = $("Edi_NrRed").value;
  let shownText = sentText;
  function showFace(face) {
    $("Label2").textContent = face.count;
    $("Label_Radius").textContent = face.radius;
    $("LabelDistRed").textContent = face.attach;
    $("Lbl_RepelDistRot").textContent = face.repel;
    $("Lbl_Pfad").textContent = face.status;
    $("Lbl_Pfad").style.color = face.statusColor;
    form.style.backgroundColor = face.background;
    if (face.text !== shownText) {
      shownText = face.text;
      if (face.text !== sentText)
        $("Edi_NrRed").value = sentText = face.text;
    }
  }

  function paint() {
    requestAnimationFrame(paint);
    if (!waiting)
      return;
    const { buffer, width, height, serial } = waiting;
    waiting = null;
    context.putImageData(new ImageData(new Uint8ClampedArray(buffer), width, height), 0, 0);
    paintedSerial = serial;
    // The buffer goes back for the next frame, and with it the leave to send one.
    post({ cmd: "ready", buffer }, [buffer]);
    for (let i = paintedWaiters.length - 1; i >= 0; --i)
      if (paintedWaiters[i][0] <= paintedSerial)
        paintedWaiters.splice(i, 1)[0][1]();
  }
  requestAnimationFrame(paint);

  const playedWaiters = []; // the test hook's, until a script has played
  const replies = new Map(); // test hook requests by id
  let nextId = 1;
  function ask(message) {
    const id = nextId++;
    return new Promise((resolve) => { replies.set(id, resolve); post({ ...message, id }); });
  }

  worker.onmessage = (event) => {
    const m = event.data;
    switch (m.type) {
    case "face":
      showFace(m.face);
      break;
    case "picture":
      waiting = m;
      break;
    case "error":
      // The plate holds its frames until the box is closed, as the window's loop does.
      $("ErrorText").textContent = m.bad ? `Das Skript bricht hier ab:\n${m.text.trimEnd()}` : m.text;
      errorBox.showModal();
      $("ErrorOk").focus();
      break;
    case "played":
      for (const resolve of playedWaiters.splice(0))
        resolve();
      break;
    case "reply": {
      const resolve = replies.get(m.id);
      replies.delete(m.id);
      if (resolve)
        resolve(m.value);
      break;
    }
    }
  };
  worker.onerror = (event) => console.error("plate worker:", event.message);
  errorBox.addEventListener("close", () => post({ cmd: "errorClosed" }));
  // OK is the box's only control: Tab stays on it, as in the window's box.
  errorBox.addEventListener("keydown", (event) => {
    if (event.key === "Tab") {
      event.preventDefault();
      $("ErrorOk").focus();
    }
  });

  // Every command goes to the plate as a line of the replay script.
  const send = (line) => post({ cmd: "line", line });

  // Buttons: a click by mouse or keyboard; Attract/Repel on the release of any
  // mouse button and never from the keyboard.
  $("Button_Create").addEventListener("click", () => {
    const count = $("Edi_NrRed").value;
    if (count !== sentText)
      send(`text ${sentText = count}`);
    send("create");
  });
  $("Button_Delete").addEventListener("click", () => send("delete"));
  $("ButtonPause").addEventListener("click", () => send("pause"));
  $("Button2").addEventListener("mouseup", () => send("toggle"));

  // The plate: positions in image pixels; a button's release acts, the move resumes.
  const buttons = ["left", "middle", "right"];
  const at = (event) => [Math.floor(event.offsetX), Math.floor(event.offsetY)];
  image.addEventListener("mousemove", (event) => send(`move ${at(event).join(" ")}`));
  image.addEventListener("mouseup", (event) => {
    const button = buttons[event.button];
    if (button)
      send(`up ${button} ${at(event).join(" ")}`);
  });
  for (const element of [image, $("Button2")]) {
    element.addEventListener("contextmenu", (event) => event.preventDefault());
    // The middle button neither scrolls nor pastes here.
    element.addEventListener("mousedown", (event) => { if (event.button === 1) event.preventDefault(); });
  }

  // Scroll bars: every change of position by the user; a page step is the bar's large change.
  for (const bar of document.querySelectorAll("input[type=range]")) {
    bar.addEventListener("input", () => send(`${bar.dataset.bar} ${bar.value}`));
    bar.addEventListener("keydown", (event) => {
      if (event.key !== "PageUp" && event.key !== "PageDown")
        return;
      event.preventDefault();
      const large = Number(bar.dataset.large) * (event.key === "PageUp" ? 1 : -1);
      const before = bar.value;
      bar.value = String(Number(bar.value) + large); // the range clamps
      if (bar.value !== before)
        bar.dispatchEvent(new Event("input", { bubbles: true }));
    });
  }

  // Beyond the window: the session so far as a script that replays to the
  // plate shown now, and a script file, opened or dropped, played here.
  $("SaveSession").addEventListener("click", async () => {
    const script = await ask({ cmd: "session" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([script], { type: "text/plain" }));
    link.download = "sitzung.script";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });
  const play = async (file) => post({ cmd: "play", bytes: await file.arrayBuffer() });
  $("OpenScript").addEventListener("click", () => $("ScriptFile").click());
  $("ScriptFile").addEventListener("change", (event) => {
    if (event.target.files.length)
      play(event.target.files[0]);
    event.target.value = "";
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file)
      play(file);
  });

  // For the browser test: hold the free-running frames, run exactly K of them
  // and wait until the last one is on the canvas, count the frames run so far,
  // and read the plate as the script runner's dump prints it.
  window.plateTest = {
    hold: (on) => ask({ cmd: "hold", on }),
    frameCount: () => ask({ cmd: "count" }),
    dump: () => ask({ cmd: "dump" }),
    frames: async (k) => {
      const serial = await ask({ cmd: "frames", k });
      if (paintedSerial >= serial)
        return;
      await new Promise((resolve) => paintedWaiters.push([serial, resolve]));
    },
    ready: () => ask({ cmd: "count" }).then(() => true),
    played: () => new Promise((resolve) => playedWaiters.push(resolve)),
    session: () => ask({ cmd: "session" }).then((bytes) => new TextDecoder().decode(bytes)),
  };
})();
