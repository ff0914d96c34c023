// Loads the extension's background into a fake browser and checks what it asks of the
// browser to set a window's frame: the rectangle alone first, with no read before it, since
// Chromium activates a window asked to be "normal" and takes the focus from Kafran; a window
// the answer shows maximised, minimised or full screen then brought back to normal with the
// rectangle. Then what it does
// after the answer, while the window manager has its say: a window that ends a few pixels off
// (as Firefox's do on X11) is sent the rectangle once more, and so is one the answer shows at
// another place (Firefox moves before it sizes), at once and then never again; one opened a
// moment ago that has not moved at all is answered as settling, and watched.
// Argument: the background script.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const { Background, settle } = require("./FakeBrowser.js");

const script = fs.readFileSync(process.argv[2], "utf8");
const bounds = { left: 10, top: 20, width: 700, height: 500 };

async function main() {
  const cases = [
    { state: "normal", asked: [bounds] },
    { state: "maximized", asked: [bounds, { state: "normal", ...bounds }] },
    { state: "minimized", asked: [bounds, { state: "normal", ...bounds }] },
    { state: "fullscreen", asked: [bounds, { state: "normal", ...bounds }] },
  ];
  for (const { state, asked } of cases) {
    const updates = [];
    let current = { id: 5, state, left: 0, top: 0, width: 100, height: 100, focused: false };
    const background = new Background(script, { now: 0 }, new Map(), {
      get: async () => assert.fail("a read before the rectangle"),
      update: async (windowId, change) => {
        assert.equal(windowId, 5);
        updates.push(change);
        // A browser keeps a window that is not normal as it is until told otherwise.
        current = { ...current, ...(current.state === "normal" || change.state ? change : {}) };
        return current;
      },
    });
    await settle();
    const [port] = background.ports;
    port.onMessage.fire({ id: 9, command: "setBounds", windowId: 5, bounds });
    await settle();
    // The background's objects come from another realm: compared as the port would carry them.
    assert.deepEqual(JSON.parse(JSON.stringify(updates)), asked, `a ${state} window`);
    const reply = port.sent.find((message) => message.reply === 9);
    assert.equal(reply?.result?.left, 10, `a ${state} window's answer is the new frame`);
  }
  await watchCases();
  console.log("bounds: ok");
}

// Runs the background's timers due within the next milliseconds, in order of time.
async function advance(background, milliseconds) {
  const end = background.clock.now + milliseconds;
  for (;;) {
    await settle();
    const due = background.timers.filter((timer) => timer.at <= end);
    if (due.length === 0) {
      break;
    }
    const first = due.reduce((a, b) => (b.at < a.at ? b : a));
    background.timers.splice(background.timers.indexOf(first), 1);
    background.clock.now = Math.max(background.clock.now, first.at);
    first.run();
  }
  background.clock.now = end;
}

async function watchCases() {
  const other = { left: 300, top: 200, width: 640, height: 480 };
  const unmoved = { left: 0, top: 0, width: 100, height: 100 };
  // Where the window stands: given the rectangles sent so far (each with the time it went)
  // and the time now.
  const cases = [
    {
      what: "a window that stands where asked is sent nothing more",
      stands: (sent) => sent.at(-1).bounds,
      expected: [bounds],
    },
    {
      what: "a window the window manager leaves a few pixels off after a read showed it in place",
      stands: (sent, now) =>
        sent.length === 1 && now - sent[0].at >= 50
          ? { ...bounds, width: bounds.width + 2, height: bounds.height + 6 }
          : sent.at(-1).bounds,
      expected: [bounds, bounds],
    },
    {
      what: "a window a loaded window manager leaves a few pixels off more than a second later",
      stands: (sent, now) =>
        sent.length === 1 && now - sent[0].at >= 1200
          ? { ...bounds, width: bounds.width + 2, height: bounds.height + 6 }
          : sent.at(-1).bounds,
      expected: [bounds, bounds],
    },
    {
      what: "a window the browser puts elsewhere later is sent the rectangle once more only",
      stands: (sent, now) =>
        now - sent.at(-1).at >= 20 ? { ...sent.at(-1).bounds, left: 0 } : sent.at(-1).bounds,
      expected: [bounds, bounds],
    },
    {
      what: "a window the browser moved at its old size is sent the rectangle again at once",
      stands: (sent) => (sent.length === 1 ? { ...bounds, left: 0 } : sent.at(-1).bounds),
      expected: [bounds, bounds],
    },
    {
      what: "a window the browser answers twice at another place (kept on the screen) is left",
      stands: (sent) => ({ ...sent.at(-1).bounds, top: 0 }),
      expected: [bounds, bounds],
    },
    {
      what: "a window opened a moment ago that has not moved yet is answered as settling and watched",
      created: true,
      stands: (sent, now) => (now - sent[0].at < 120 ? unmoved : sent.at(-1).bounds),
      expected: [bounds, bounds],
      settling: true,
    },
    {
      what: "a window opened a moment ago that the browser moved elsewhere is settling too",
      created: true,
      stands: (sent, now) =>
        now - sent[0].at < 120 ? { ...bounds, left: 0 } : sent.at(-1).bounds,
      expected: [bounds, bounds],
      settling: true,
    },
    {
      what: "an older window that does not move is where the browser keeps it, and not watched",
      stands: () => unmoved,
      expected: [bounds, bounds],
      answeredInPlace: false,
    },
    {
      what: "an older window whose answer lags behind is placed once a read shows it there",
      stands: (sent, now) => (now - sent[0].at < 150 ? unmoved : sent.at(-1).bounds),
      expected: [bounds, bounds],
      answeredInPlace: true,
    },
    {
      what: "a newer rectangle ends the watch of the older one",
      stands: (sent) => sent.at(-1).bounds,
      expected: [bounds, other],
      then: other,
    },
    {
      what: "a window that closes ends the watch",
      stands: (sent, now) => (now - sent[0].at >= 40 ? null : sent.at(-1).bounds),
      expected: [bounds],
    },
    {
      what: "one edge alone (the host telling windows apart under Wayland) is not watched",
      asked: { width: 650 },
      stands: () => bounds,
      expected: [{ width: 650 }],
    },
    {
      what: "Chromium is not watched",
      chromium: true,
      stands: (sent, now) =>
        now - sent.at(-1).at >= 20 ? { ...sent.at(-1).bounds, left: 0 } : sent.at(-1).bounds,
      expected: [bounds],
    },
  ];
  for (const {
    what,
    asked = bounds,
    chromium,
    created,
    stands,
    expected,
    then,
    settling,
    answeredInPlace,
  } of cases) {
    const sent = [];
    const clock = { now: 0 };
    const read = () => {
      const frame = sent.length === 0 ? unmoved : stands(sent, clock.now);
      if (frame === null) {
        throw new Error("No window with id: 5.");
      }
      return { id: 5, state: "normal", focused: false, ...frame, tabs: [] };
    };
    const background = new Background(script, clock, new Map(), {
      get: async () => read(),
      update: async (windowId, change) => {
        sent.push({ bounds: JSON.parse(JSON.stringify(change)), at: clock.now });
        return read();
      },
    }, chromium ? {} : { getBrowserInfo: async () => ({ name: "Firefox" }) });
    await settle();
    // The window is older than the background's first seconds, or opened a moment ago.
    clock.now = 20000;
    if (created) {
      background.browser.windows.onCreated.fire({ id: 5, type: "normal", ...unmoved });
      clock.now += 500;
    }
    const [port] = background.ports;
    port.onMessage.fire({ id: 1, command: "setBounds", windowId: 5, bounds: asked });
    await advance(background, 40);
    if (then) {
      port.onMessage.fire({ id: 2, command: "setBounds", windowId: 5, bounds: then });
    }
    await advance(background, 5000);
    assert.deepEqual(
      sent.map((one) => one.bounds),
      expected,
      what,
    );
    assert.equal(background.timers.length, 0, `${what}: the watch ends`);
    const reply = port.sent.find((message) => message.reply === 1);
    assert.equal(reply?.result?.settling, settling, `${what}: the answer's settling`);
    if (answeredInPlace !== undefined) {
      const inPlace = reply?.result?.left === asked.left && reply?.result?.top === asked.top;
      assert.equal(inPlace, answeredInPlace, `${what}: the answer's place`);
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
