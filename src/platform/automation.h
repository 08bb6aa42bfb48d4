#pragma once
// Being driven by a WebDriver: a backend whose engine can be automated implements this
// beside Platform. Start-up permits it only in the development flavour; the backend then
// accepts a session only when a driver started the process. Every other run refuses it.

#include <string>

namespace tesvine::platform {

struct AutomationDetails {
  std::string applicationName;  // what the driver's session reports as the browser
  std::string version;
};

class AutomationSupport {
 public:
  virtual ~AutomationSupport() = default;
  // Called before the event loop opens. When a driver started the process, the web context
  // of the first web view then accepts the driver's session, and that web view (the main
  // one) is the one the session drives.
  virtual void allowAutomation(const AutomationDetails& details) = 0;
  // Called instead, before the event loop opens and while start-up runs no other thread, for
  // a run that may not be driven: the backend removes whatever in the process's environment
  // would open its engine to another process (a remote inspector, code loaded into it).
  virtual void refuseAutomation() = 0;
};

}  // namespace tesvine::platform
