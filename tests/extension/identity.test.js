// The extension's id in Chromium is not written anywhere Chromium reads it: Chromium makes
// it from the manifest's key (the SHA-256 of the key's bytes, its first 32 hexadecimal
// digits written with the letters a to p). The host and its manifest name the extension by
// that id, so the two must agree. Arguments: the manifest as built, the id the build uses.
"use strict";

const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");

const manifest = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const digest = crypto.createHash("sha256").update(Buffer.from(manifest.key, "base64")).digest("hex");
const id = [...digest.slice(0, 32)].map((digit) => String.fromCharCode(97 + parseInt(digit, 16)));
assert.equal(id.join(""), process.argv[3], "the key gives another Chromium id");
assert.match(manifest.browser_specific_settings.gecko.id, /^[^@]+@[^@]+$/);
console.log("identity: ok");
