// Loads the extension's background into a fake browser, as a browser does, and checks how
// it tries the host again after the host ends: each wait twice the last, up to five
// minutes, from the first again after a host that ran well, and the waits going on when
// the browser suspends the background between two tries, which loses its timers.
// Argument: the background script.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const { Background, settle } = require("./FakeBrowser.js");

const script = fs.readFileSync(process.argv[2], "utf8");

class RetryingBackground extends Background {
  constructor(clock, alarms) {
    super(script, clock, alarms);
  }

  // The host ends at once, as one that is not installed does; gives the wait until the
  // next try as the timer has it, and as the alarm has it.
  async HostEnds() {
    const timersBefore = this.timers.length;
    this.ports.at(-1).onDisconnect.fire({});
    await settle();
    assert.equal(this.timers.length, timersBefore + 1, "one timer for the next try");
    assert.equal(this.alarms.size, 1, "one alarm for the next try");
    const [[, alarmAt]] = this.alarms;
    return { timer: this.timers.at(-1).at - this.clock.now, alarm: alarmAt - this.clock.now };
  }

  // The timer fires, and the background tries again.
  RunTimer() {
    const timer = this.timers.at(-1);
    this.clock.now = timer.at;
    const portsBefore = this.ports.length;
    timer.run();
    assert.equal(this.ports.length, portsBefore + 1, "the timer tried the host again");
  }
}

async function main() {
  const clock = { now: 1_000_000 };
  const alarms = new Map();

  // Awake all along: the timers make the tries.
  const awake = new RetryingBackground(clock, alarms);
  const waits = [];
  for (let round = 0; round < 11; ++round) {
    const { timer, alarm } = await awake.HostEnds();
    assert.equal(alarm, timer, "the alarm backs up the same try");
    waits.push(timer);
    awake.RunTimer();
  }
  assert.deepEqual(waits, [1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300].map((s) => s * 1000));

  // A host that ran for a minute was well: the waits start again from the first.
  clock.now += 60_000;
  assert.equal((await awake.HostEnds()).timer, 1000);

  // Suspended between two tries: the timers are gone, the alarm wakes a new background,
  // which tries again and goes on with the waits where the old one left them.
  awake.RunTimer();
  await awake.HostEnds();
  awake.RunTimer();
  const before = await awake.HostEnds();
  assert.equal(before.timer, 4000);
  const [[alarmName, alarmAt]] = alarms;
  clock.now = alarmAt;
  const woken = new RetryingBackground(clock, alarms);
  woken.browser.alarms.onAlarm.fire({ name: alarmName, scheduledTime: alarmAt });
  assert.equal(woken.ports.length, 1, "the woken background tries the host");
  assert.equal((await woken.HostEnds()).timer, 8000, "the waits go on doubling");

  // An alarm of another name is not a try.
  const other = new RetryingBackground(clock, new Map());
  other.browser.alarms.onAlarm.fire({ name: "something-else", scheduledTime: clock.now });
  assert.equal(other.ports.length, 1, "only the start's own try");
  console.log("retries: ok");
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
