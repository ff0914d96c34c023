// A fake browser that loads the extension's background as a browser does: a fresh copy of
// the script for each life of the background, with the browser's lasting state (the
// clock, the alarms) handed in. Shared by the extension's tests.
"use strict";

const vm = require("node:vm");

function event() {
  const listeners = [];
  return {
    addListener: (listener) => listeners.push(listener),
    fire: (...values) => listeners.forEach((listener) => listener(...values)),
  };
}

class Background {
  // windows: what this test's browser answers to calls on windows, beside its events;
  // runtime: further calls of runtime (Firefox's getBrowserInfo).
  constructor(script, clock, alarms, windows = {}, runtime = {}) {
    this.clock = clock;
    this.alarms = alarms;
    this.ports = [];
    this.timers = [];
    const browser = {
      runtime: {
        connectNative: () => {
          // What the background posts to the host, in order.
          const sent = [];
          const port = {
            onMessage: event(),
            onDisconnect: event(),
            sent,
            postMessage: (message) => sent.push(message),
          };
          this.ports.push(port);
          return port;
        },
        onStartup: event(),
        onInstalled: event(),
        ...runtime,
      },
      windows: {
        getAll: async () => [],
        ...windows,
        onCreated: event(),
        onRemoved: event(),
        onFocusChanged: event(),
      },
      tabs: {
        onCreated: event(),
        onUpdated: event(),
        onActivated: event(),
        onRemoved: event(),
        onDetached: event(),
        onAttached: event(),
      },
      alarms: {
        clearAll: async () => alarms.clear(),
        create: (name, { when }) => alarms.set(name, when),
        onAlarm: event(),
      },
    };
    this.browser = browser;
    const context = {
      chrome: browser,
      console: { warn() {} },
      Date: { now: () => clock.now },
      setTimeout: (run, ms) => this.timers.push({ at: clock.now + ms, run }),
    };
    vm.createContext(context);
    vm.runInContext(script, context);
  }
}

// Lets every promise the background awaits settle.
function settle() {
  return new Promise((settled) => setImmediate(settled));
}

module.exports = { Background, event, settle };
