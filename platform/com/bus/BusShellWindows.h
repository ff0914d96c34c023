#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IShellWindows.h"

class BusConnection;

// The collection of browser windows on the session bus: every peer that owns a name
// under kBrowserNamePrefix, in the order the peers joined the bus.
class BusShellWindows : public IShellWindows {
 public:
  explicit BusShellWindows(std::shared_ptr<BusConnection> connection);

  // Takes a fresh snapshot of the browser windows and gives their number. Raises
  // EOleSysError when the bus cannot list them.
  int Count() override;

  // A proxy for the index-th window of the last snapshot (a snapshot is taken first
  // when there is none yet); none for an index outside it. A window that has gone
  // since the snapshot still gives a proxy, whose calls then raise EOleSysError.
  InterfacePtr<IDispatch> Item(int index) override;

 private:
  void TakeSnapshot();

  std::shared_ptr<BusConnection> connection_;
  // The unique names of the browser windows' connections, in join order.
  std::optional<std::vector<std::string>> snapshot_;
};
