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
  // The box's title is the program's name (the page's own), in the language's words.
  const errorTitle = $("ErrorTitle"), programName = errorTitle.textContent;
  const showErrorTitle = () => { errorTitle.textContent = tx("error.title", programName); };
  showErrorTitle();
  pageTexts.onLanguage(showErrorTitle);
  // What the plate shows at start, until it reports.
  $("Lbl_Pfad").textContent = tx("status.none");
  image.setAttribute("aria-label", tx("page.plate", 0, tx("page.plate-no-path")));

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
  // lines: how many of this page's lines the plate had taken when it showed this.
  function showFace(face, lines) {
    // A caption is only touched when it changes: the status is a live
    // region, announced once per found or lost path.
    const caption = (id, value) => { if ($(id).textContent !== value) $(id).textContent = value; };
    caption("Label2", face.count);
    caption("Label_Radius", face.radius);
    caption("LabelDistRed", face.attach);
    caption("Lbl_RepelDistRot", face.repel);
    caption("Lbl_Pfad", face.status);
    // A script's lang line changed the plate's language: the page's own texts follow.
    if (lines === linesSent && face.language !== pageTexts.language() && window.plateFace.followLanguage)
      window.plateFace.followLanguage(face.language);
    $("Lbl_Pfad").style.color = face.statusColor;
    // What the figures line says: the path's edges and length; with the view on, the search's work.
    const description = tx("page.plate", face.nodes, face.found ? tx("page.plate-path", face.edges, face.length) : tx("page.plate-no-path")) +
                        (face.view ? tx("page.plate-view", face.expanded, face.open) : "");
    if (image.getAttribute("aria-label") !== description)
      image.setAttribute("aria-label", description);
    form.style.backgroundColor = face.background;
    // A bar the user moves on ahead of the plate keeps its own position.
    if (lines === linesSent)
      showBars(face.bars);
    if (face.text !== shownText) {
      shownText = face.text;
      if (face.text !== sentText)
        $("Edi_NrRed").value = sentText = face.text;
    }
  }

  let refreshes = 0, paints = 0, paintMs = 0, passedOver = 0; // for the paint benchmark
  // The display's refresh interval, smoothed, and the last refresh: the worker
  // paces its pictures by them.
  let refreshMs = 1000 / 60, lastRefresh = 0;
  const pace = () => ({ refreshMs, refreshAt: performance.timeOrigin + lastRefresh });
  let timeline = null; // for the paint benchmark: [when, painted] of each refresh
  function paint(now) {
    requestAnimationFrame(paint);
    ++refreshes;
    if (timeline)
      timeline.push([performance.timeOrigin + performance.now(), waiting ? 1 : 0]);
    if (lastRefresh && now - lastRefresh < 100)
      refreshMs += (now - lastRefresh - refreshMs) / 8;
    lastRefresh = now;
    if (!waiting)
      return;
    ++paints;
    const { buffer, width, height, serial } = waiting;
    waiting = null;
    const begun = performance.now();
    context.putImageData(new ImageData(new Uint8ClampedArray(buffer), width, height), 0, 0);
    paintMs += performance.now() - begun;
    paintedSerial = serial;
    // The buffer goes back for the next frame, and with it the leave to send one.
    post({ cmd: "ready", buffer, painted: true, ...pace() }, [buffer]);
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
      showFace(m.face, m.lines);
      break;
    case "picture":
      // A newer frame passes over the one still waiting: its buffer goes back unpainted.
      if (waiting) {
        ++passedOver;
        post({ cmd: "ready", buffer: waiting.buffer, painted: false, ...pace() }, [waiting.buffer]);
      }
      waiting = m;
      break;
    case "error":
      // The plate holds its frames until the box is closed, as the window's loop does.
      $("ErrorText").textContent = m.bad ? tx("script.stops", m.text.trimEnd()) : m.text;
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
  let linesSent = 0;
  const send = (line) => { ++linesSent; post({ cmd: "line", line }); };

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

  // The plate: positions in image pixels, whatever the scale the page shows
  // it at; a button's release acts, the move resumes.
  const buttons = ["left", "middle", "right"];
  const at = (event) => {
    const box = image.getBoundingClientRect();
    return [Math.floor((event.clientX - box.left) * image.width / box.width),
            Math.floor((event.clientY - box.top) * image.height / box.height)];
  };
  image.addEventListener("mousemove", (event) => send(`move ${at(event).join(" ")}`));
  // While the prediction game (quiz.js) is on, the left button guesses.
  const release = (button, point) =>
    send(button === "left" && window.plateFace.guessing ? `guess ${point.join(" ")}` : `up ${button} ${point.join(" ")}`);
  image.addEventListener("mouseup", (event) => {
    const button = buttons[event.button];
    if (button)
      release(button, at(event));
  });
  touch();

  for (const element of [image, $("Button2")]) {
    element.addEventListener("contextmenu", (event) => event.preventDefault());
    // The middle button neither scrolls nor pastes here.
    element.addEventListener("mousedown", (event) => { if (event.button === 1) event.preventDefault(); });
  }

  // Scroll bars: every change of position by the user moves the plate's bar
  // and runs its handler once. The arrows step by 1 and the groove beside the
  // thumb by the large change toward the pointer, both repeating while held;
  // the thumb drags; the keys are the window's.
  const RepeatDelay = 500, RepeatInterval = 50; // ms, as the window's bars repeat
  const MinThumb = 8; // px
  const bars = {};
  function makeBar(element) {
    const bar = { element, word: element.dataset.bar, min: 0, max: 0, large: 1, position: 0 };
    element.setAttribute("role", "scrollbar");
    element.setAttribute("aria-orientation", "horizontal");
    element.tabIndex = 0;
    const part = (name) => element.appendChild(Object.assign(document.createElement("div"), { className: name }));
    bar.down = part("arrow down");
    bar.up = part("arrow up");
    bar.thumb = part("thumb");
    // In the bar's own pixels: the arrows are as wide as the bar is high.
    bar.arrow = () => element.clientHeight;
    bar.span = () => element.clientWidth - 2 * bar.arrow();
    bar.thumbLength = () => Math.max(MinThumb, Math.round(bar.span() * bar.large / (bar.max - bar.min + bar.large)));
    bar.thumbLeft = () =>
      bar.arrow() + Math.round((bar.span() - bar.thumbLength()) * (bar.position - bar.min) / (bar.max - bar.min));

    bar.show = () => {
      element.setAttribute("aria-valuemin", bar.min);
      element.setAttribute("aria-valuemax", bar.max);
      element.setAttribute("aria-valuenow", bar.position);
      bar.thumb.style.left = `${bar.thumbLeft()}px`;
      bar.thumb.style.width = `${bar.thumbLength()}px`;
    };
    bar.moveTo = (position) => {
      position = Math.min(bar.max, Math.max(bar.min, position));
      if (position === bar.position)
        return;
      bar.position = position;
      bar.show();
      send(`${bar.word} ${position}`);
    };
    barKeys(bar);
    barPointer(bar);
    return bar;
  }

  function barKeys(bar) {
    bar.element.addEventListener("keydown", (event) => {
      const to = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1,
                   PageUp: -bar.large, PageDown: bar.large }[event.key];
      if (to !== undefined)
        bar.moveTo(bar.position + to);
      else if (event.key === "Home")
        bar.moveTo(bar.min);
      else if (event.key === "End")
        bar.moveTo(bar.max);
      else
        return;
      event.preventDefault();
    });
  }

  function barPointer(bar) {
    const { element, down, up, thumb } = bar;
    // A press on an arrow or the groove acts at once, then again and again while held.
    let repeat = null, pointerX = 0;
    const stop = () => {
      clearTimeout(repeat);
      repeat = null;
      for (const p of [element, down, up, thumb])
        p.classList.remove("pressed");
    };
    const hold = (pressed, action) => {
      pressed.classList.add("pressed");
      const again = (delay) => { if (action() !== false) repeat = setTimeout(() => again(RepeatInterval), delay); };
      again(RepeatDelay);
    };
    // The groove steps toward the pointer until the thumb is under it.
    const towardPointer = () => {
      const left = bar.thumbLeft();
      if (pointerX < left)
        bar.moveTo(bar.position - bar.large);
      else if (pointerX >= left + bar.thumbLength())
        bar.moveTo(bar.position + bar.large);
      else
        return false;
      return true;
    };
    const localX = (event) => event.clientX - element.getBoundingClientRect().left - element.clientLeft;
    let grab = null; // where the thumb was taken, while it is dragged
    element.addEventListener("pointerdown", (event) => {
      if (event.button !== 0)
        return;
      event.preventDefault();
      element.focus();
      element.setPointerCapture(event.pointerId);
      pointerX = localX(event);
      if (event.target === down)
        hold(down, () => bar.moveTo(bar.position - 1));
      else if (event.target === up)
        hold(up, () => bar.moveTo(bar.position + 1));
      else if (event.target === thumb) {
        thumb.classList.add("pressed");
        grab = pointerX - bar.thumbLeft();
      } else
        hold(element, towardPointer);
    });
    element.addEventListener("pointermove", (event) => {
      pointerX = localX(event);
      const free = bar.span() - bar.thumbLength();
      if (grab !== null && free > 0)
        bar.moveTo(bar.min + Math.round((pointerX - grab - bar.arrow()) * (bar.max - bar.min) / free));
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"])
      element.addEventListener(type, () => { grab = null; stop(); });
  }
  for (const element of document.querySelectorAll(".scrollbar"))
    bars[element.dataset.bar] = makeBar(element);
  // The plate says where its bars are: a played script moves them too.
  function showBars(faceBars) {
    for (const [word, state] of Object.entries(faceBars)) {
      Object.assign(bars[word], state);
      bars[word].show();
    }
  }
  $("ScrollBar1").focus(); // the window's first focus

  // Fingers on the plate: a finger moving over it is the mouse moving; a tap
  // is the left button, a long press the right one, a tap with two fingers
  // the middle one, at the first finger's point. The plate takes every touch,
  // so a swipe neither scrolls nor leaves the page.
  function touch() {
    const LongPress = 500; // ms
    const TapSlop = 10;    // px on the screen a tap may wander
    const fingers = new Map(); // pointerId -> [x, y] on the screen where it went down
    let first = null, second = false, pressTimer = 0, spent = false;
    const wandered = (event) => {
      const [x, y] = fingers.get(event.pointerId);
      return Math.hypot(event.clientX - x, event.clientY - y) > TapSlop;
    };
    image.addEventListener("pointerdown", (event) => {
      if (event.pointerType !== "touch")
        return;
      event.preventDefault(); // no mouse events made up from the touch
      fingers.set(event.pointerId, [event.clientX, event.clientY]);
      if (fingers.size > 1) {
        second = true;
        clearTimeout(pressTimer);
        return;
      }
      first = at(event);
      second = spent = false;
      send(`move ${first.join(" ")}`);
      pressTimer = setTimeout(() => {
        spent = true;
        send(`up right ${first.join(" ")}`);
      }, LongPress);
    });
    image.addEventListener("pointermove", (event) => {
      if (event.pointerType !== "touch" || !fingers.has(event.pointerId))
        return;
      if (wandered(event)) {
        clearTimeout(pressTimer);
        spent = true;
      }
      if (fingers.size === 1)
        send(`move ${at(event).join(" ")}`);
    });
    const lift = (event, cancelled) => {
      if (event.pointerType !== "touch" || !fingers.has(event.pointerId))
        return;
      fingers.delete(event.pointerId);
      clearTimeout(pressTimer);
      if (fingers.size > 0)
        return;
      if (!spent && !cancelled)
        release(second ? "middle" : "left", first);
      spent = true;
    };
    image.addEventListener("pointerup", (event) => lift(event, false));
    image.addEventListener("pointercancel", (event) => lift(event, true));
  }

  // The window as a whole fits the screen, scaled down on a small one and up
  // on a large one by any factor, centred.
  const stage = $("Stage");
  function fit() {
    const width = stage.offsetWidth, height = stage.offsetHeight;
    const room = Math.min(window.innerWidth / width, window.innerHeight / height);
    const scale = room; // any factor: pixels sharp at whole ones, smooth between
    const left = Math.max(0, Math.floor((window.innerWidth - width * scale) / 2));
    const top = Math.max(0, Math.round((window.innerHeight - height * scale) / 2));
    stage.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
    stage.classList.toggle("crisp", scale > 1 && Number.isInteger(scale));
    document.documentElement.style.setProperty("--stage-scale", String(scale));
  }
  window.addEventListener("resize", fit);
  fit();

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
  const play = (file) => window.platePlayScript(file); // playback.js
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

  // What the search view's script (searchview.js) builds on.
  window.plateFace = { worker, send, ask, at, image, errorBox, guessing: false };

  // For the browser test: hold the free-running frames, run exactly K of them
  // and wait until the last one is on the canvas, count the frames run so far,
  // and read the plate as the script runner's dump prints it.
  window.plateTest = {
    hold: (on) => ask({ cmd: "hold", on }),
    frameCount: () => ask({ cmd: "count" }),
    // Display refreshes and paints so far, with the worker's frames.
    paintCount: () => ask({ cmd: "count" }).then((frames) => ({ refreshes, paints, paintMs, passedOver, frames })),
    // Starts (true) or ends (false) recording when the worker had new
    // pictures and when the page refreshed and painted; ending gives both.
    paintTimeline: async (on) => {
      const pictures = await ask({ cmd: "timeline", on });
      const refreshTimes = timeline;
      timeline = on ? [] : null;
      return { pictures, refreshes: refreshTimes };
    },
    dump: () => ask({ cmd: "dump" }),
    frames: async (k) => {
      const serial = await ask({ cmd: "frames", k });
      if (paintedSerial >= serial)
        return;
      await new Promise((resolve) => paintedWaiters.push([serial, resolve]));
    },
    ready: () => ask({ cmd: "count" }).then(() => true),
    line: (line) => { send(line); return ask({ cmd: "count" }); },
    played: () => new Promise((resolve) => playedWaiters.push(resolve)),
    session: () => ask({ cmd: "session" }).then((bytes) => new TextDecoder().decode(bytes)),
  };
})();
