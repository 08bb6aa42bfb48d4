// The shell's entry: no options, no configuration file. Everything it needs is built in.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>

#include "lib/startup.h"
#include "platform/gtk/create_platform.h"

int main() {
  constexpr int kFailure = 101;
  // GTK starts only when start-up opens the event loop, after the built-in context exists.
  auto platform = tesvine::platform::gtk::createGtkPlatform();
  int code = kFailure;
  try {
    code = tesvine::runApplication(*platform);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
  } catch (...) {
    std::fputs("the event loop ended with an unknown failure\n", stderr);
  }
  // End at once: the toolkit and the engine are not torn down on the way out.
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}
