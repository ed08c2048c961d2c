// The plate's own thread: frames back to back, as the window's message loop
// runs them, with the page's commands handled between two frames and never
// inside one. Each frame is one task of this worker, so a command that
// arrives during a long frame waits for its end. Every command is a line of
// the replay script, run by the same runner as plate-replay's. The worker
// copies the newest picture into a buffer the page has handed back and sends
// it; the page paints it at its next display refresh.
import { LineResult, Message, Request } from "./protocol.js";

// Messages that come while the module still compiles wait for it.
const early = [];
onmessage = (event) => early.push(event);
createPlateModule().then((plate) => {
  const api = {
    input: plate.cwrap("plate_input", "number", ["number"]),
    run: plate.cwrap("plate_run", "number", ["number", "number"]),
    play: plate.cwrap("plate_play", null, ["number", "number"]),
    playStep: plate.cwrap("plate_play_step", "number", []),
    playLine: plate.cwrap("plate_play_line", "number", []),
    playLines: plate.cwrap("plate_play_lines", "number", []),
    playStop: plate.cwrap("plate_play_stop", null, []),
    session: plate.cwrap("plate_session", null, []),
    text: plate.cwrap("plate_text", "number", []),
    textLength: plate.cwrap("plate_text_length", "number", []),
    idle: plate.cwrap("plate_idle", "number", []),
    face: plate.cwrap("plate_face", null, []),
    picture: plate.cwrap("plate_picture", "number", []),
    changed: plate.cwrap("plate_picture_changed", "number", []),
    dump: plate.cwrap("plate_dump", null, []),
    searchInfo: plate.cwrap("plate_search_info", null, ["number", "number"]),
    help: plate.cwrap("plate_help", null, []),
    keys: plate.cwrap("plate_keys", null, []),
    wait: plate.cwrap("plate_frame_wait", "number", ["number"]),
    ran: plate.cwrap("plate_frame_ran", null, ["number"]),
    cursor: plate.cwrap("plate_cursor", null, ["number", "number"]),
    cursorAt: plate.cwrap("plate_cursor_at", null, []),
    openTable: plate.cwrap("plate_open_table", null, ["number"]),
    compare: plate.cwrap("plate_compare", null, []),
    width: plate.cwrap("plate_picture_width", "number", [])(),
    height: plate.cwrap("plate_picture_height", "number", [])(),
  };
  const { ShowsMessage, Bad, ScriptEnded } = LineResult;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // Bytes go in and out whole: a NUL inside a line is part of it.
  function toPlate(bytes) {
    const at = api.input(bytes.length);
    plate.HEAPU8.set(bytes, at);
    return [at, bytes.length];
  }
  const textBytes = () => plate.HEAPU8.slice(api.text(), api.text() + api.textLength());
  const text = () => decoder.decode(textBytes());

  let awake = true;       // false while the plate sleeps until the next input
  let errorOpen = false;  // the page shows the error box: no frame runs, commands are dropped
  let held = false;       // the test runs frames one by one
  let playing = false;    // a dropped or opened script plays, in slices (playback.js shows how far)
  let playHeld = false;   // Pause during playback holds the script, which the plate never sees
  let scheduled = false;
  let sleeper = 0;        // the timer of a plate asleep until its next frame is due
  let frames = 0;         // frames run so far
  let serial = 0;         // counts changes of the picture
  let sentSerial = 0;
  // Pictures go to the page in two buffers that the page hands back, painted
  // or passed over for a newer one. The second goes out only once a display
  // refresh has come since the first reached the page, so that the first is
  // painted by then: a frame that ends while the painted buffer is still on its
  // way back is not lost, and a fast plate does not copy out frames that would
  // only pass over one the page has not shown yet. The page tells the
  // refreshes' pace and phase with each buffer it hands back.
  const Buffers = 2;
  const spares = [];      // buffers the page handed back
  let atPage = 0;         // buffers the page holds
  let sentAt = 0;         // when the last picture went out, ms since the epoch
  let refreshMs = 1000 / 60; // the page's display refresh
  let refreshAt = 0;      // when one of them came, ms since the epoch
  let painted = true;     // the last buffer back had been painted
  const clock = () => performance.timeOrigin + performance.now();
  function paintedSince(sent) {
    const Slack = 1; // ms for a message to cross and a picture to be put on the canvas
    const refresh = refreshAt + Math.ceil((sent + Slack - refreshAt) / refreshMs) * refreshMs;
    return clock() > refresh + Slack;
  }
  let lastFace = "";
  let lines = 0;          // the page's lines taken, run or dropped

  const tick = new MessageChannel();
  tick.port1.onmessage = () => {
    scheduled = false;
    if (errorOpen)
      return;
    if (playing)
      playSlice();
    else if (awake && !held)
      runFrame();
    publish();
    schedule();
  };
  function schedule() {
    if (!scheduled && !errorOpen && (playing ? !playHeld : awake && !held)) {
      scheduled = true;
      // At a tempo the user chose, a frame that is not due is not run: the
      // worker sleeps until it is. A played script's lines are not paced.
      const wait = playing ? 0 : api.wait(clock());
      if (wait > 0)
        sleeper = setTimeout(() => { sleeper = 0; tick.port1.onmessage(); }, wait);
      else
        tick.port2.postMessage(0);
    }
  }
  function runFrame() {
    awake = !api.idle();
    ++frames;
    api.ran(clock());
  }

  let timeline = null;    // for the paint benchmark: when each new picture was ready
  function publish() {
    if (api.changed()) {
      ++serial;
      if (timeline)
        timeline.push(clock());
    }
    api.face();
    const face = text();
    if (face !== lastFace) {
      lastFace = face;
      postMessage({ type: Message.Face, face: JSON.parse(face), lines });
    }
    if (atPage === Buffers || serial === sentSerial)
      return;
    if (atPage > 0 && !(painted && paintedSince(sentAt)))
      return;
    const pixels = api.picture();
    if (!pixels)
      return;
    const size = api.width * api.height * 4;
    const spare = spares.pop();
    const buffer = spare && spare.byteLength === size ? spare : new ArrayBuffer(size);
    new Uint8Array(buffer).set(plate.HEAPU8.subarray(pixels, pixels + size));
    ++atPage;
    sentAt = clock();
    sentSerial = serial;
    postMessage({ type: Message.Picture, buffer, width: api.width, height: api.height, serial }, [buffer]);
  }

  // What a line did: the error box holds the frames until it is closed, as
  // the window's modal loop does; a bad line is shown in the box as well.
  function outcome(result) {
    if (result === ShowsMessage || result === Bad) {
      errorOpen = true;
      postMessage({ type: Message.Error, text: text(), bad: result === Bad });
    }
    // Every line is input: it wakes a sleeping plate, as a message wakes the loop.
    awake = true;
  }
  function runLine(line) {
    outcome(api.run(...toPlate(encoder.encode(line))));
  }
  function playLine() {
    const result = api.playStep();
    if (result !== ScriptEnded)
      outcome(result);
    if (result === ScriptEnded || result === Bad) {
      playing = false;
      postMessage({ type: Message.Played });
    }
  }
  // Lines (and turns of a repeated line) for about one display refresh, then
  // the picture and the page's messages get their turn.
  function playSlice() {
    const SliceMs = 12;
    const start = performance.now();
    do
      playLine();
    while (playing && !errorOpen && performance.now() - start < SliceMs);
    postProgress();
  }
  function postProgress() {
    postMessage({ type: Message.Progress, playing, held: playHeld, line: api.playLine(), lines: api.playLines() });
  }

  // The answer to a request; the tests may have the worker leave one unanswered.
  let dropped = null;     // the cmd whose next request gets no answer
  const reply = (m, value, transfer) => {
    if (m.cmd === dropped)
      dropped = null;
    else
      postMessage({ type: Message.Reply, id: m.id, value }, transfer || []);
  };
  onmessage = (event) => {
    const m = event.data;
    switch (m.cmd) {
    case Request.Line:
      ++lines;
      // While a script plays, the plate is the script's: Pause holds the
      // script or lets it go on, and every other command is dropped.
      if (playing && m.line === "pause") {
        playHeld = !playHeld;
        postProgress();
      } else if (!errorOpen && !playing) // behind the open box, commands that were waiting are dropped
        runLine(m.line);
      break;
    case Request.Play:
      api.play(...toPlate(new Uint8Array(m.bytes)));
      playing = true;
      playHeld = false;
      awake = true;
      lastFace = ""; // a fresh plate
      break;
    case Request.StopPlay:
      if (playing) {
        api.playStop();
        playing = false;
        playHeld = false;
        awake = true;
        postProgress();
        postMessage({ type: Message.Played, stopped: true });
      }
      break;
    case Request.Session: {
      api.session();
      const bytes = textBytes();
      reply(m, bytes.buffer, [bytes.buffer]);
      break;
    }
    case Request.Ready:
      spares.push(m.buffer);
      --atPage;
      painted = m.painted;
      refreshMs = m.refreshMs;
      refreshAt = m.refreshAt;
      break;
    case Request.ErrorClosed:
      errorOpen = false;
      awake = true;
      lastFace = ""; // the bars show the plate's positions again, past dropped moves
      break;
    case Request.Hold:
      held = m.on;
      reply(m, held);
      break;
    case Request.Frames:
      for (let k = 0; k < m.k; ++k)
        runFrame();
      publish();
      reply(m, serial);
      break;
    case Request.Count:
      reply(m, frames);
      break;
    case Request.Timeline:
      reply(m, timeline);
      timeline = m.on ? [] : null;
      break;
    case Request.Dump:
      api.dump();
      reply(m, text());
      break;
    case Request.SearchInfo:
      api.searchInfo(m.x, m.y);
      reply(m, text());
      break;
    case Request.Help:
      api.help();
      reply(m, text());
      break;
    case Request.Keys:
      api.keys();
      reply(m, text());
      break;
    case Request.Cursor:
      // A pick at the keyboard's cursor is the button's own line at its
      // node (or the game's guess there), so the session carries it as the
      // mouse's click.
      if (m.pick && !errorOpen) {
        api.cursorAt();
        if (text())
          runLine(m.pick === "guess" ? `guess ${text()}` : `up ${m.pick} ${text()}`);
      }
      api.cursor(m.shown ? 1 : 0, m.move === undefined ? -1 : m.move);
      reply(m, text());
      break;
    case Request.OpenTable:
      api.openTable(m.rows);
      reply(m, JSON.parse(text()));
      break;
    case Request.Compare:
      api.compare();
      reply(m, JSON.parse(text()));
      break;
    case Request.DropAnswer:
      reply(m, true);
      dropped = m.of;
      break;
    }
    publish();
    // A message may change the tempo: the sleep is measured again.
    if (sleeper) {
      clearTimeout(sleeper);
      sleeper = 0;
      scheduled = false;
    }
    schedule();
  };
  publish();
  schedule();
  for (const event of early.splice(0))
    onmessage(event);
});
