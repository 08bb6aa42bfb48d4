// What plugin:app|bundle_type answers in this build: the package kind recorded in the
// built-in context, which the executable beside it is linked with.
#include <cstdio>
#include <string>

#include "context/application_context.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: recorded_kind <expected kind>\n");
    return 2;
  }
  const tesvine::ApplicationContext context = tesvine::createApplicationContext();
  const std::string recorded = context.packageKind.value_or("(none: an unpackaged build)");
  if (recorded != argv[1]) {
    std::fprintf(stderr, "recorded package kind %s, expected %s\n", recorded.c_str(), argv[1]);
    return 1;
  }
  std::printf("recorded package kind: %s\n", recorded.c_str());
  return 0;
}
