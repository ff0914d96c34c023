#pragma once

#include <QString>

// Chromium keeps a second Chromium out of its profile with three links in it:
// SingletonLock (naming the host and the process id), SingletonCookie, and SingletonSocket,
// which points into a folder of its own in the temporary folder
// (org.chromium.Chromium.XXXXXX). It removes them when it ends in order, but not when it
// is ended by a signal or killed, and such folders pile up in the temporary folder.
//
// Removes them, and that folder, once the process the lock names (on this host) no longer
// runs; leaves everything as it is while it runs, when the lock names another host, and
// when the socket's folder is not a folder of that name owned by this user.
void RemoveProfileLeftovers(const QString& profile);
