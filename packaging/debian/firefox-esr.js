// Kafran's extension lies in Firefox's folder of extensions for every profile
// (/usr/share/mozilla/extensions/). Firefox looks into that folder at its start only for a
// new profile or a new Firefox build; a profile used before the install would otherwise
// find the extension only after its start, and load it only from the start after that.
// With the system folders (scope 8) looked into at every start, such a profile has the
// extension from its first start after the install. A user's own value of this
// preference still wins.
pref("extensions.startupScanScopes", 8);
