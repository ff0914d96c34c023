#pragma once

#include <string>

// The name of the Chromium browser that started the host, for Kafran's texts: Edge and
// Chrome pass the same arguments, so it is read from the processes above the host (the
// browser starts it through cmd.exe). "Chromium" when neither is found.
std::string StartingChromiumBrowser();
