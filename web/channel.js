// The page's one way to its plate: the worker, the messages it sends, and
// the requests that wait for an answer. Every command goes to the plate as a
// line of the replay script (send); a question goes as a request with an id
// (ask), and one that gets no answer by AnswerTimeoutMs rejects, so that the
// page shows the error box and goes on instead of waiting for ever.
import { AnswerTimeoutMs, Message, Request } from "./protocol.js";

// The worker's code lives in this very file, so the page opens from disk.
const source = document.getElementById("PlateWorker").textContent;
const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
export const post = (message, transfer) => worker.postMessage(message, transfer || []);

// What each message type is for, by who listens: in the order they began to.
const listeners = new Map(); // type -> [handler]
export function on(type, handler) {
  if (!listeners.has(type))
    listeners.set(type, []);
  listeners.get(type).push(handler);
}

const answers = new Map(); // id -> { resolve, timer }
let nextId = 1;
let timeoutMs = AnswerTimeoutMs;
const lost = []; // what hears of a request that got no answer
export const onNoAnswer = (handler) => lost.push(handler);
// The browser test waits for a dropped answer less long.
export const setAnswerTimeout = (ms) => { timeoutMs = ms; };

// The answer to message, or a rejection once it is overdue.
export function ask(message) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      answers.delete(id);
      const error = new Error(`no answer to ${message.cmd}`);
      for (const handler of lost)
        handler(error);
      reject(error);
    }, timeoutMs);
    answers.set(id, { resolve, timer });
    post({ ...message, id });
  });
}

worker.onmessage = (event) => {
  const m = event.data;
  if (m.type === Message.Reply) {
    const waiting = answers.get(m.id);
    answers.delete(m.id);
    if (waiting) {
      clearTimeout(waiting.timer);
      waiting.resolve(m.value);
    }
    return;
  }
  for (const handler of listeners.get(m.type) || []) {
    try {
      handler(m);
    } catch (error) {
      reportError(error); // the other listeners still hear of it
    }
  }
};
worker.onerror = (event) => console.error("plate worker:", event.message);

// Every command goes to the plate as a line of the replay script; the face
// tells how many of them the plate had taken when it showed what it shows.
let linesSent = 0;
export const send = (line) => { ++linesSent; post({ cmd: Request.Line, line }); };
export const sentLines = () => linesSent;
