// The commands, each after the hash of the address a tab is sent to:
//   #kafran-open=<address, URI-encoded>  a new tab at the address, in front, in the same window
//   #kafran-front=<index>                the window's tab at the index comes to the front
//   #kafran-tear-off                     the tab leaves for a window of its own, as dragged out
//   #kafran-ping-<n>                     the tab goes on to #kafran-pong-<n>: the driver is ready
chrome.tabs.onUpdated.addListener(async (tabId, change, tab) => {
  if (!change.url) {
    return;
  }
  const hash = new URL(change.url).hash;
  let match;
  if ((match = hash.match(/^#kafran-open=(.*)$/))) {
    await chrome.tabs.create({windowId: tab.windowId, url: decodeURIComponent(match[1]), active: true});
  } else if ((match = hash.match(/^#kafran-front=(\d+)$/))) {
    const [front] = await chrome.tabs.query({windowId: tab.windowId, index: Number(match[1])});
    await chrome.tabs.update(front.id, {active: true});
  } else if (hash === '#kafran-tear-off') {
    await chrome.windows.create({tabId});
  } else if ((match = hash.match(/^#kafran-ping-(\d+)$/))) {
    await chrome.tabs.update(tabId, {url: change.url.replace(/#.*$/, `#kafran-pong-${match[1]}`)});
  }
});
