// The window's scroll bar, drawn as the window draws it: an arrow at each
// end, the groove, the thumb. Every change of position by the user runs
// moved(position) once. The arrows step by 1 and the groove beside the thumb
// by the large change toward the pointer, both repeating while held; the
// thumb drags; the keys are the window's.
const RepeatDelay = 500, RepeatInterval = 50; // ms, as the window's bars repeat
const MinThumb = 8; // px

// A bar in element, which holds nothing yet; show() draws it after a change of
// min, max, large or position from outside.
export function makeBar(element, moved) {
  const bar = { element, min: 0, max: 0, large: 1, position: 0 };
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
    moved(position);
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
