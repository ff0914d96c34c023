# The session-bus names of platform/busprotocol (BusProtocol.h and interfaces/*.xml), for
# the scripts that drive browser windows over the bus; sourced by desktop-driver.sh. A test
# holds them equal to the program's.
readonly bus_browser_prefix=pl.kafran.InternetExplorer.
readonly bus_instance_prefix=pl.kafran.InternetExplorer.instance
readonly bus_browser_path=/pl/kafran/InternetExplorer
readonly bus_browser_interface=pl.kafran.InternetExplorer.WebBrowser2
readonly bus_bridge_name=pl.kafran.Chromium
