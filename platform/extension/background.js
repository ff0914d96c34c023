// Kafran's extension: it tells kafran-host about this browser's windows and tabs and runs
// the host's commands. Every rule lives in the host; this only forwards. The host's
// header (platform/host/BrowserHost.h) describes the messages.
"use strict";

const api = globalThis.browser ?? chrome;
const NORMAL = { windowTypes: ["normal"] };
// After the host ends, the next try waits longer each time, up to five minutes; a host
// that ran for a minute was well, and the waits start again from the first.
const FIRST_RETRY_MS = 1000;
const LAST_RETRY_MS = 5 * 60 * 1000;
const WELL_MS = 60 * 1000;
// The browsers suspend an idle background after about half a minute, and its timers go
// with it. An alarm outlives the suspension and starts the background again, so each try
// is an alarm as well as a timer; the alarm's name carries the wait after it, which a new
// background would not otherwise know. Chromium fires no alarm sooner than 30 s after it
// is set, so the timer makes the short waits while the background is still awake.
const RETRY_ALARM = "kafran-retry:";

let port = null;
let connectedAt = 0;
let retryMs = FIRST_RETRY_MS;
// Events that come while the first listing is on its way follow it.
let queued = null;

function tabReport(tab) {
  return {
    id: tab.id,
    windowId: tab.windowId,
    active: tab.active,
    url: tab.url ?? "",
    pendingUrl: tab.pendingUrl ?? "",
  };
}

function windowReport(window) {
  const report = {
    id: window.id,
    left: window.left,
    top: window.top,
    width: window.width,
    height: window.height,
    focused: window.focused,
    state: window.state,
  };
  if (window.tabs) {
    report.tabs = window.tabs.map(tabReport);
  }
  return report;
}

// The browsers answer windows.update before the window manager has applied it. Firefox on
// X11 then sometimes puts a window moved and sized in one go a few pixels off (642x486 for
// 640x480, seen with every window of the first arrange after it starts), after a read has
// already shown the rectangle asked for, and puts it right when the same rectangle comes
// again. So the window is read again for a while after each rectangle, and sent it once
// more where it stands elsewhere in two reads in a row (not on its way); a newer rectangle
// for the window ends the watch. Only a whole rectangle is watched: one edge alone is the
// host's way of telling a window apart under Wayland, which a watch would undo after the
// compositor has placed it. A window the browser keeps elsewhere on purpose (at its least
// size, or on the screen after the window manager's move) is so sent one rectangle more.
// Chromium was never seen to end a window elsewhere than its answer says, and is spared
// the reads: only Firefox has getBrowserInfo.
const WATCHES_BOUNDS = typeof api.runtime.getBrowserInfo === "function";
// On a machine loaded three times over, the few pixels came after the first second.
const WATCH_READS_MS = [30, 60, 100, 150, 250, 400, 650, 1000, 1600, 2500];
const EDGES = ["left", "top", "width", "height"];
const watches = new Map();

function sameBounds(window, bounds) {
  return EDGES.every((edge) => window[edge] === bounds[edge]);
}

function watchBounds(windowId, bounds) {
  const watch = {};
  watches.set(windowId, watch);
  let corrected = false;
  let elsewhere = false;
  let started = Date.now();
  let next = 0;
  const read = async () => {
    if (watches.get(windowId) !== watch) {
      return;
    }
    let window;
    try {
      window = await api.windows.get(windowId);
    } catch {
      watches.delete(windowId);
      return;
    }
    if (watches.get(windowId) !== watch) {
      return;
    }
    const wrong = !sameBounds(window, bounds);
    if (wrong && elsewhere && !corrected) {
      corrected = true;
      elsewhere = false;
      try {
        await api.windows.update(windowId, bounds);
      } catch {
        watches.delete(windowId);
        return;
      }
      started = Date.now();
      next = 0;
    } else {
      elsewhere = wrong;
    }
    if (next === WATCH_READS_MS.length) {
      if (watches.get(windowId) === watch) {
        watches.delete(windowId);
      }
      return;
    }
    setTimeout(read, Math.max(0, started + WATCH_READS_MS[next++] - Date.now()));
  };
  setTimeout(read, WATCH_READS_MS[next++]);
}

function samePlace(window, bounds) {
  return window.left === bounds.left && window.top === bounds.top;
}

// The answer to a whole rectangle shows where the browser put the window, and a place other
// than the one asked is the browser's own refusal, which the host tells Kafran; but only
// once the browser has really had the rectangle. Firefox moves a window before it sizes it,
// keeping it on the screen at its old size, so a large window sent where only its new size
// fits stands elsewhere until sent again: an answer elsewhere gets the rectangle once more.
// A window Firefox opened a moment ago, or one it is bringing back from maximised or
// minimised, may stand anywhere for a while (where it opened, at the new size in the old
// place), whatever it is sent: such a window is answered at once as still settling, and
// watched, and the watch sends it the rectangle again. Ten windows Kafran had just opened all
// stood so at the first rectangle, and one still after two seconds; so did the first
// window of a Firefox just started, which was there before the background. And an answer
// may lag behind an older window too: it is taken for where the browser keeps the window
// only once reads a while apart still show it there.
const SETTLING_MS = 10000;
const CONFIRMING_READS_MS = [100, 250, 500];
const backgroundStarted = Date.now();
// When each window opened while the background ran was created.
const createdAt = new Map();

function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

async function placeWhole(windowId, bounds, wasNormal, answer) {
  if (samePlace(answer, bounds)) {
    return { window: answer, settling: false };
  }
  const created = createdAt.get(windowId) ?? backgroundStarted;
  if (!wasNormal || Date.now() - created < SETTLING_MS) {
    return { window: answer, settling: true };
  }
  let window = await api.windows.update(windowId, bounds);
  const asked = Date.now();
  for (const at of CONFIRMING_READS_MS) {
    if (samePlace(window, bounds)) {
      break;
    }
    await sleep(Math.max(0, asked + at - Date.now()));
    window = await api.windows.get(windowId);
  }
  return { window, settling: false };
}

function post(message) {
  if (queued) {
    queued.push(message);
  } else if (port) {
    port.postMessage(message);
  }
}

async function run(message) {
  switch (message.command) {
    case "getWindow":
      return windowReport(await api.windows.get(message.windowId, { populate: true }));
    case "createWindow":
      // Firefox opens it in front anyway; Chromium leaves the focus where it is.
      return windowReport(
        await api.windows.create({ url: message.url, focused: false, type: "normal" }),
      );
    case "setBounds": {
      // The rectangle goes alone: asked to be "normal", Chromium activates the window even
      // when it is one already, and the focus leaves Kafran. A window the answer shows
      // maximised, minimised or full screen is then brought back, with the rectangle again.
      // No read comes first: a browser loading pages makes each call wait its turn.
      watches.delete(message.windowId);
      // The browsers answer an update with the window as it then stands.
      let answer = await api.windows.update(message.windowId, message.bounds);
      const wasNormal = answer.state === "normal";
      if (!wasNormal) {
        answer = await api.windows.update(message.windowId, { state: "normal", ...message.bounds });
      }
      if (!EDGES.every((edge) => Number.isInteger(message.bounds[edge]))) {
        return windowReport(answer);
      }
      const { window, settling } = await placeWhole(
        message.windowId,
        message.bounds,
        wasNormal,
        answer,
      );
      if (WATCHES_BOUNDS && (settling || samePlace(window, message.bounds))) {
        watchBounds(message.windowId, message.bounds);
      }
      return settling ? { ...windowReport(window), settling } : windowReport(window);
    }
    case "navigate":
      return tabReport(await api.tabs.update(message.tabId, { url: message.url }));
    case "closeWindow":
      await api.windows.remove(message.windowId);
      return null;
    default:
      throw new Error(`unknown command ${message.command}`);
  }
}

async function answer(message) {
  try {
    post({ reply: message.id, result: await run(message) });
  } catch (error) {
    post({ reply: message.id, error: String(error?.message ?? error) });
  }
}

async function connect() {
  if (port) {
    return;
  }
  port = api.runtime.connectNative("@KAFRAN_NATIVE_HOST_NAME@");
  connectedAt = Date.now();
  queued = [];
  port.onMessage.addListener(answer);
  port.onDisconnect.addListener((gone) => {
    // Read, so that Chromium does not report it as unchecked.
    const reason = gone.error?.message ?? api.runtime.lastError?.message;
    console.warn(`kafran-host ended${reason ? `: ${reason}` : ""}`);
    port = null;
    queued = null;
    if (Date.now() - connectedAt >= WELL_MS) {
      retryMs = FIRST_RETRY_MS;
    }
    scheduleRetry();
  });
  const windows = await api.windows.getAll({ populate: true, ...NORMAL });
  if (!port) {
    return;
  }
  port.postMessage({ event: "windows", windows: windows.map(windowReport) });
  const waiting = queued;
  queued = null;
  waiting.forEach(post);
}

function scheduleRetry() {
  const wait = retryMs;
  retryMs = Math.min(retryMs * 2, LAST_RETRY_MS);
  setTimeout(connect, wait);
  api.alarms.clearAll().then(() =>
    api.alarms.create(`${RETRY_ALARM}${retryMs}`, { when: Date.now() + wait }),
  );
}

api.alarms.onAlarm.addListener((alarm) => {
  if (!alarm.name.startsWith(RETRY_ALARM)) {
    return;
  }
  const next = Number(alarm.name.slice(RETRY_ALARM.length));
  if (Number.isFinite(next)) {
    retryMs = Math.min(Math.max(next, FIRST_RETRY_MS), LAST_RETRY_MS);
  }
  connect();
});

// Firefox takes no filter on these two: the type is looked at here, and the host ignores
// the removal of a window it does not know.
api.windows.onCreated.addListener((window) => {
  createdAt.set(window.id, Date.now());
  if (window.type === "normal") {
    post({ event: "windowCreated", window: windowReport(window) });
  }
});
api.windows.onRemoved.addListener((windowId) => {
  createdAt.delete(windowId);
  post({ event: "windowRemoved", windowId });
});
api.windows.onFocusChanged.addListener((windowId) => {
  post({ event: "focusChanged", windowId });
});
api.tabs.onCreated.addListener((tab) => {
  post({ event: "tabCreated", tab: tabReport(tab) });
});
api.tabs.onUpdated.addListener((tabId, change, tab) => {
  if ("url" in change || "pendingUrl" in change) {
    post({ event: "tabUpdated", tab: tabReport(tab) });
  }
});
api.tabs.onActivated.addListener(({ tabId, windowId }) => {
  post({ event: "tabActivated", tabId, windowId });
});
api.tabs.onRemoved.addListener((tabId, { windowId }) => {
  post({ event: "tabRemoved", tabId, windowId });
});
api.tabs.onDetached.addListener((tabId, { oldWindowId }) => {
  post({ event: "tabDetached", tabId, windowId: oldWindowId });
});
api.tabs.onAttached.addListener((tabId, { newWindowId }) => {
  post({ event: "tabAttached", tabId, windowId: newWindowId });
});

// A background that sleeps until an event wakes it would leave the windows off the bus
// until then: both browsers start it with themselves for a start-up listener.
api.runtime.onStartup.addListener(connect);
api.runtime.onInstalled.addListener(connect);
connect();
