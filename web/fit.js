// The window as a whole fits the screen, scaled down on a small one and up
// on a large one by any factor, centred.
const stage = document.getElementById("Stage");
export function fit() {
  const width = stage.offsetWidth, height = stage.offsetHeight;
  const scale = Math.min(window.innerWidth / width, window.innerHeight / height); // pixels sharp at whole ones, smooth between
  const left = Math.max(0, Math.floor((window.innerWidth - width * scale) / 2));
  const top = Math.max(0, Math.round((window.innerHeight - height * scale) / 2));
  stage.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
  stage.classList.toggle("crisp", scale > 1 && Number.isInteger(scale));
  document.documentElement.style.setProperty("--stage-scale", String(scale));
}
window.addEventListener("resize", fit);
fit();
