// The floor under every round trip between the shell and its web process: two processes
// that pass a 16-byte message back and forth over a Unix socketpair, each waiting in a GLib
// main loop as both ends of the real thing do.
//
//   tesvine_bench_socket_floor <round trips> [pinned]
//
// Prints one line: the round trips' durations in nanoseconds, in the order they were made.
// With "pinned", the two ends run on two different processors (the two idlest the process
// may use, or those named by BENCH_FLOOR_CPUS="<a>,<b>"), so every message crosses between
// cores; otherwise the scheduler places them, and usually keeps them on one core.

#include <glib-unix.h>
#include <glib.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMessageBytes = 16;
// Round trips made before the timed ones, so neither end is still faulting in its code.
constexpr int kWarmUp = 50;

bool readMessage(int fd, std::array<char, kMessageBytes>& message) {
  std::size_t got = 0;
  while (got < message.size()) {
    const ssize_t n = read(fd, message.data() + got, message.size() - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeMessage(int fd, const std::array<char, kMessageBytes>& message) {
  return write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
}

// Idle time of each processor so far, from /proc/stat, by processor number.
std::vector<std::pair<int, unsigned long long>> idleTimes() {
  std::vector<std::pair<int, unsigned long long>> out;
  FILE* stat = std::fopen("/proc/stat", "r");
  if (!stat) return out;
  char line[512];
  while (std::fgets(line, sizeof line, stat)) {
    int cpu = -1;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0;
    if (std::sscanf(line, "cpu%d %llu %llu %llu %llu", &cpu, &user, &nice, &system, &idle) == 5) {
      out.emplace_back(cpu, idle);
    }
  }
  std::fclose(stat);
  return out;
}

// The two processors of the pinned run: BENCH_FLOOR_CPUS, or of those this process may use
// the two that were idle the most over a moment, since on a shared machine a busy one would
// measure its other work's time slices rather than the crossing.
std::optional<std::pair<int, int>> pinnedProcessors() {
  if (const char* chosen = std::getenv("BENCH_FLOOR_CPUS")) {
    int a = -1;
    int b = -1;
    if (std::sscanf(chosen, "%d,%d", &a, &b) == 2 && a >= 0 && b >= 0 && a != b) {
      return std::pair{a, b};
    }
    return std::nullopt;
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::nullopt;
  const auto before = idleTimes();
  usleep(50000);
  const auto after = idleTimes();
  std::vector<std::pair<unsigned long long, int>> idlest;  // (idle time, processor)
  for (const auto& [cpu, idle] : after) {
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) continue;
    unsigned long long was = idle;
    for (const auto& [other, earlier] : before) {
      if (other == cpu) was = earlier;
    }
    idlest.emplace_back(idle - was, cpu);
  }
  if (idlest.size() < 2) {
    idlest.clear();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) idlest.emplace_back(0, cpu);
    }
    if (idlest.size() < 2) return std::nullopt;
  }
  // Most idle first; among equals, the lower number.
  std::stable_sort(idlest.begin(), idlest.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  return std::pair{idlest[0].second, idlest[1].second};
}

bool pinTo(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

// The answering end: sends every message straight back, until the other end closes.
struct Echo {
  GMainLoop* loop;
};

gboolean onEchoReadable(gint fd, GIOCondition, gpointer data) {
  auto* echo = static_cast<Echo*>(data);
  std::array<char, kMessageBytes> message{};
  if (!readMessage(fd, message) || !writeMessage(fd, message)) {
    g_main_loop_quit(echo->loop);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// The timing end: sends, waits in its loop for the answer, and sends the next.
struct Pinger {
  GMainLoop* loop;
  int fd;
  int left;
  Clock::time_point sent;
  std::vector<long long> nanos;
  bool failed = false;
};

bool sendPing(Pinger& pinger) {
  std::array<char, kMessageBytes> message{};
  std::memcpy(message.data(), &pinger.left, sizeof pinger.left);
  pinger.sent = Clock::now();
  return writeMessage(pinger.fd, message);
}

gboolean onPingerReadable(gint fd, GIOCondition, gpointer data) {
  auto* pinger = static_cast<Pinger*>(data);
  std::array<char, kMessageBytes> message{};
  const bool answered = readMessage(fd, message);
  const auto now = Clock::now();
  int echoed = -1;
  std::memcpy(&echoed, message.data(), sizeof echoed);
  if (!answered || echoed != pinger->left) {
    pinger->failed = true;
    g_main_loop_quit(pinger->loop);
    return G_SOURCE_REMOVE;
  }
  pinger->nanos.push_back(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now - pinger->sent).count());
  if (--pinger->left == 0 || !sendPing(*pinger)) {
    g_main_loop_quit(pinger->loop);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

int runEcho(int fd) {
  Echo echo{g_main_loop_new(nullptr, FALSE)};
  g_unix_fd_add(fd, G_IO_IN, onEchoReadable, &echo);
  g_main_loop_run(echo.loop);
  g_main_loop_unref(echo.loop);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::atoi(argv[1]) : 0;
  const bool pinned = argc > 2 && std::strcmp(argv[2], "pinned") == 0;
  if (trips <= 0 || trips > 1000000) {
    std::fprintf(stderr, "usage: %s <round trips, 1 to 1000000> [pinned]\n", argv[0]);
    return 2;
  }
  std::optional<std::pair<int, int>> processors;
  if (pinned) {
    processors = pinnedProcessors();
    if (!processors) {
      std::fprintf(stderr, "no two processors to pin the ends to\n");
      return 3;
    }
  }
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    std::perror("socketpair");
    return 1;
  }
  // Forked before either end makes a main loop, so each has its own context from scratch.
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    close(ends[0]);
    if (processors && !pinTo(processors->second)) _exit(4);
    _exit(runEcho(ends[1]));
  }
  close(ends[1]);
  if (processors && !pinTo(processors->first)) {
    std::fprintf(stderr, "cannot pin to processor %d\n", processors->first);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 4;
  }
  Pinger pinger{g_main_loop_new(nullptr, FALSE), ends[0], trips + kWarmUp, {}, {}, false};
  pinger.nanos.reserve(static_cast<std::size_t>(trips) + kWarmUp);
  g_unix_fd_add(ends[0], G_IO_IN, onPingerReadable, &pinger);
  if (!sendPing(pinger)) pinger.failed = true;
  if (!pinger.failed) g_main_loop_run(pinger.loop);
  g_main_loop_unref(pinger.loop);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (pinger.failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the ping-pong broke off after %zu round trips\n", pinger.nanos.size());
    return 1;
  }
  std::string line;
  for (std::size_t i = kWarmUp; i < pinger.nanos.size(); ++i) {
    if (!line.empty()) line += ' ';
    line += std::to_string(pinger.nanos[i]);
  }
  std::printf("%s\n", line.c_str());
  return 0;
}
