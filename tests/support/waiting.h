#pragma once
// Waiting for what a program started by a test does, every wait bounded: a
// test that goes wrong fails, it does not hang.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

// Whether `done` holds within `timeout`, asked every `interval`.
inline bool Eventually(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

// What a file or a command said, without the newlines and spaces at its end.
inline std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}
