/*
 * Starts Xvfb, learns from it which display it took, and ends it. The constructor passes the
 * server the writing end of a pipe and reads until a whole line has come or the start timeout has
 * passed. Without that line display_ stays empty, and the destructor still ends whatever was
 * started.
 */
#include "tests/support/xserver.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tests/support/processes.h"

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kEndTimeout = std::chrono::seconds(5);

}  // namespace

// Xvfb names its display on a pipe once it takes connections.
XServer::XServer(const std::string& screen) {
  using Clock = std::chrono::steady_clock;
  int ready[2];
  if (pipe(ready) != 0) return;
  // The server needs the writing end alone, which stays inheritable because its number is on the
  // command line.
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  ProcessOptions options;
  // SIGTERM, so that a server left behind still removes its lock file.
  options.deathSignal = SIGTERM;
  const std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                         "-nolisten", "tcp", "-noreset"};
  server_ = std::make_unique<Process>(argv, options);
  // With this copy closed, a server that ends early leaves no writer, and read returns 0 instead
  // of the loop waiting out the deadline.
  close(ready[1]);
  std::string number;
  const auto deadline = Clock::now() + kStartTimeout;
  while (server_->started() && number.find('\n') == std::string::npos) {
    pollfd wait = {ready[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
    char buffer[16];
    const ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
  }
  close(ready[0]);
  // The number may arrive in pieces, so it counts once its newline is there: "99" and a newline
  // become ":99".
  if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
  if (server_ != nullptr) server_->End(SIGTERM, kEndTimeout);
}

void XServer::Kill(int signal) {
  if (server_ != nullptr) server_->End(signal, kEndTimeout);
}
