// The plate's own thread: frames back to back, as the window's message loop
// runs them, with the page's commands handled between two frames and never
// inside one. Each frame is one task of this worker, so a command that
// arrives during a long frame waits for its end. The page asks for a picture
// by handing a buffer back; the worker copies the newest one into it.
"use strict";
// Messages that come while the module still compiles wait for it.
const early = [];
onmessage = (event) => early.push(event);
createPlateModule().then((plate) => {
  const api = {
    create: plate.cwrap("plate_create", "string", ["string"]),
    del: plate.cwrap("plate_delete", null, []),
    pause: plate.cwrap("plate_pause", null, []),
    toggle: plate.cwrap("plate_toggle", null, []),
    move: plate.cwrap("plate_move", null, ["number", "number"]),
    up: plate.cwrap("plate_up", null, ["number", "number", "number"]),
    bar: plate.cwrap("plate_bar", "number", ["number", "number"]),
    idle: plate.cwrap("plate_idle", "number", []),
    face: plate.cwrap("plate_face", "string", []),
    picture: plate.cwrap("plate_picture", "number", []),
    changed: plate.cwrap("plate_picture_changed", "number", []),
    dump: plate.cwrap("plate_dump", "string", []),
    width: plate.cwrap("plate_picture_width", "number", [])(),
    height: plate.cwrap("plate_picture_height", "number", [])(),
  };
  const buttons = { left: 0, right: 1, middle: 2 };
  const bars = { radius: 0, attach: 1, repel: 2 };

  let awake = true;       // false while the plate sleeps until the next input
  let errorOpen = false;  // the page shows the error box: no frame runs
  let held = false;       // the test runs frames one by one
  let scheduled = false;
  let frames = 0;         // frames run so far
  let serial = 0;         // counts changes of the picture
  let sentSerial = 0;
  let spare = null;       // the buffer the page handed back
  let mayPost = true;     // the page has painted what it was sent
  let lastFace = "";

  const tick = new MessageChannel();
  tick.port1.onmessage = () => {
    scheduled = false;
    if (!awake || errorOpen || held)
      return;
    runFrame();
    publish();
    schedule();
  };
  function schedule() {
    if (!scheduled && awake && !errorOpen && !held) {
      scheduled = true;
      tick.port2.postMessage(0);
    }
  }
  function runFrame() {
    awake = !api.idle();
    ++frames;
  }

  function publish() {
    if (api.changed())
      ++serial;
    const face = api.face();
    if (face !== lastFace) {
      lastFace = face;
      postMessage({ type: "face", face: JSON.parse(face) });
    }
    if (!mayPost || serial === sentSerial)
      return;
    const pixels = api.picture();
    if (!pixels)
      return;
    const size = api.width * api.height * 4;
    const buffer = spare && spare.byteLength === size ? spare : new ArrayBuffer(size);
    spare = null;
    new Uint8Array(buffer).set(plate.HEAPU8.subarray(pixels, pixels + size));
    mayPost = false;
    sentSerial = serial;
    postMessage({ type: "picture", buffer, width: api.width, height: api.height, serial }, [buffer]);
  }

  // Every command is input: it wakes a sleeping plate, as a message wakes the loop.
  function command(m) {
    switch (m.cmd) {
    case "create": {
      const error = api.create(m.text);
      if (error) {
        errorOpen = true;
        postMessage({ type: "error", text: error });
      }
      break;
    }
    case "delete": api.del(); break;
    case "pause": api.pause(); break;
    case "toggle": api.toggle(); break;
    case "move": api.move(m.x, m.y); break;
    case "up": api.up(buttons[m.button], m.x, m.y); break;
    case "bar": api.bar(bars[m.bar], m.position); break;
    default: return false;
    }
    awake = true;
    return true;
  }

  onmessage = (event) => {
    const m = event.data;
    if (command(m)) {
      publish();
      schedule();
      return;
    }
    switch (m.cmd) {
    case "ready":
      spare = m.buffer;
      mayPost = true;
      publish();
      break;
    case "errorClosed":
      errorOpen = false;
      awake = true;
      schedule();
      break;
    case "hold":
      held = m.on;
      schedule();
      postMessage({ type: "reply", id: m.id, value: held });
      break;
    case "frames":
      for (let k = 0; k < m.k; ++k)
        runFrame();
      publish();
      postMessage({ type: "reply", id: m.id, value: serial });
      break;
    case "count":
      postMessage({ type: "reply", id: m.id, value: frames });
      break;
    case "dump":
      postMessage({ type: "reply", id: m.id, value: api.dump() });
      break;
    }
  };
  publish();
  schedule();
  for (const event of early.splice(0))
    onmessage(event);
});
