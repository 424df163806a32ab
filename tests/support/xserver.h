#pragma once
// An X server of a test's own (Xvfb), on a display that it picks itself, so
// that tests run side by side; ended with the test.

#include <csignal>
#include <memory>
#include <string>

#include "tests/support/processes.h"

class XServer {
 public:
  explicit XServer(const std::string& screen = "1280x1024x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty where the server did not start.
  const std::string& display() const { return display_; }

  // Ends the server with `signal`, under the programs connected to it.
  // After SIGKILL its lock file stays behind; the next server to take the
  // display sees that its process is gone and removes it.
  void Kill(int signal);

 private:
  std::unique_ptr<Process> server_;
  std::string display_;
};
