#pragma once
// What the application says about itself: name, version and authorship.

#include <string>

#include "support/semver.h"

namespace tesvine {

struct PackageDetails {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string packageName;
};

}  // namespace tesvine
