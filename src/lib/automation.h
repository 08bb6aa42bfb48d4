#pragma once
// Whether this run may be driven by a WebDriver.

namespace tesvine {

// Only the development flavour: a shipped build never accepts automation, since a driven web
// view obeys whoever reaches the driver's port. Whether a driver is actually waiting is the
// backend's to see (the engine names its own signal for it).
constexpr bool automationPermitted(bool development) {
  return development;
}

}  // namespace tesvine
