// Loads the extension's background into a fake browser and checks what it asks of the
// browser to set a window's frame: the rectangle alone for a normal window, since Chromium
// activates a window asked to be "normal" and takes the focus from Kafran; a maximised,
// minimised or full-screen window brought back to normal in the same call.
// Argument: the background script.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const { Background, settle } = require("./FakeBrowser.js");

const script = fs.readFileSync(process.argv[2], "utf8");
const bounds = { left: 10, top: 20, width: 700, height: 500 };

async function main() {
  const cases = [
    { state: "normal", asked: bounds },
    { state: "maximized", asked: { state: "normal", ...bounds } },
    { state: "minimized", asked: { state: "normal", ...bounds } },
    { state: "fullscreen", asked: { state: "normal", ...bounds } },
  ];
  for (const { state, asked } of cases) {
    const updates = [];
    let current = { id: 5, state, left: 0, top: 0, width: 100, height: 100, focused: false };
    const background = new Background(script, { now: 0 }, new Map(), {
      get: async (windowId) => {
        assert.equal(windowId, 5);
        return { ...current, tabs: [] };
      },
      update: async (windowId, change) => {
        updates.push([windowId, change]);
        current = { ...current, ...change };
        return current;
      },
    });
    await settle();
    const [port] = background.ports;
    port.onMessage.fire({ id: 9, command: "setBounds", windowId: 5, bounds });
    await settle();
    // The background's objects come from another realm: compared as the port would carry them.
    assert.deepEqual(JSON.parse(JSON.stringify(updates)), [[5, asked]], `a ${state} window`);
    const reply = port.sent.find((message) => message.reply === 9);
    assert.equal(reply?.result?.left, 10, `a ${state} window's answer is the new frame`);
  }
  console.log("bounds: ok");
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
