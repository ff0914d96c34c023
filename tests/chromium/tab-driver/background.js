// The commands, each after the hash of the address a tab is sent to:
//   #kafran-open=<address, URI-encoded>  a new tab at the address, in front, in the same window
//   #kafran-front=<index>                the window's tab at the index comes to the front
//   #kafran-tear-off                     the tab leaves for a window of its own, as dragged out
//   #kafran-minimise-front=<index>       the window is minimised, then its tab at the index
//                                        comes to the front and goes on to #kafran-minimised
//   #kafran-ping-<n>                     the tab goes on to #kafran-pong-<n>: the driver is ready
//   #kafran-extensions                   the tab goes on to #kafran-extensions=<the names of the
//                                        extensions Chromium has, JSON, URI-encoded>
// A command given while the tab still loads may come with no event of its own, so each
// is looked for again once the tab has loaded, and done once.
const done = new Set();
chrome.tabs.onUpdated.addListener(async (tabId, change, tab) => {
  const url = change.url || (change.status === 'complete' ? tab.url : undefined);
  if (!url || done.has(`${tabId} ${url}`)) {
    return;
  }
  const hash = new URL(url).hash;
  let match;
  if ((match = hash.match(/^#kafran-open=(.*)$/))) {
    done.add(`${tabId} ${url}`);
    await chrome.tabs.create({windowId: tab.windowId, url: decodeURIComponent(match[1]), active: true});
  } else if ((match = hash.match(/^#kafran-front=(\d+)$/))) {
    done.add(`${tabId} ${url}`);
    const [front] = await chrome.tabs.query({windowId: tab.windowId, index: Number(match[1])});
    await chrome.tabs.update(front.id, {active: true});
  } else if ((match = hash.match(/^#kafran-minimise-front=(\d+)$/))) {
    done.add(`${tabId} ${url}`);
    await chrome.windows.update(tab.windowId, {state: 'minimized'});
    const [front] = await chrome.tabs.query({windowId: tab.windowId, index: Number(match[1])});
    await chrome.tabs.update(front.id, {
      active: true,
      url: front.url.replace(/#.*$/, '#kafran-minimised'),
    });
  } else if (hash === '#kafran-tear-off') {
    done.add(`${tabId} ${url}`);
    await chrome.windows.create({tabId});
  } else if (hash === '#kafran-extensions') {
    done.add(`${tabId} ${url}`);
    const names = (await chrome.management.getAll()).map((extension) => extension.name);
    await chrome.tabs.update(tabId, {
      url: url.replace(/#.*$/, `#kafran-extensions=${encodeURIComponent(JSON.stringify(names))}`),
    });
  } else if ((match = hash.match(/^#kafran-ping-(\d+)$/))) {
    done.add(`${tabId} ${url}`);
    await chrome.tabs.update(tabId, {url: url.replace(/#.*$/, `#kafran-pong-${match[1]}`)});
  }
});
