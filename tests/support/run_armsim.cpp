#include "tests/support/run_armsim.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How long one run may take before it is taken for hung and killed, so that
// a program that waits for ever fails its test instead of holding it up.
constexpr std::chrono::seconds kTimeLimit(60);

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// What the child writes on `fd` until it closes it or the time is up.
std::string ReadUntil(int fd, Clock::time_point deadline) {
  std::string text;
  char buffer[4096];
  pollfd waiting = {fd, POLLIN, 0};
  while (poll(&waiting, 1, MillisecondsLeft(deadline)) > 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// The child's wait status; a child still running at the deadline is killed.
int WaitUntil(pid_t pid, Clock::time_point deadline, bool& killed) {
  int status = 0;
  killed = false;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (MillisecondsLeft(deadline) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status;
}

// This process's environment without any ARMSIM_ variable, plus `settings`.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "ARMSIM_", 7) != 0) environment.emplace_back(*entry);
  }
  for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& entry : strings) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

RunResult RunArmsim(const std::vector<std::pair<std::string, std::string>>& settings,
                    const std::string& input, const std::string& folder, ClosedStreams closed) {
  std::vector<std::string> environment = Environment(settings);
  std::vector<char*> envp = Pointers(environment);

  // Standard input from a file, so that the whole stream is there at once.
  char inputPath[] = "/tmp/armsim-input-XXXXXX";
  const int inputFd = mkstemp(inputPath);
  if (write(inputFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
  lseek(inputFd, 0, SEEK_SET);
  unlink(inputPath);
  int errorPipe[2];
  if (pipe(errorPipe) != 0) return {};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (closed.input) {
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  }
  if (closed.errors) {
    posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  }
  posix_spawn_file_actions_addclose(&actions, errorPipe[0]);
  // Neither the input file nor the pipe may stay open in the child under
  // another number: a closed stream would not be closed.
  posix_spawn_file_actions_addclose(&actions, inputFd);
  posix_spawn_file_actions_addclose(&actions, errorPipe[1]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char binary[] = ARMSIM_BINARY;
  char* argv[] = {binary, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(errorPipe[1]);
  RunResult result;
  if (spawned != 0) {
    close(errorPipe[0]);
    close(inputFd);
    result.errors = std::strerror(spawned);
    return result;
  }
  const Clock::time_point deadline = Clock::now() + kTimeLimit;
  result.errors = ReadUntil(errorPipe[0], deadline);
  close(errorPipe[0]);
  bool killed = false;
  const int status = WaitUntil(pid, deadline, killed);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (killed) result.errors += "(killed: still running after " + std::to_string(kTimeLimit.count()) + " s)\n";
  // The child shared the file offset of its standard input with us.
  if (!closed.input) result.inputRead = lseek(inputFd, 0, SEEK_CUR);
  close(inputFd);
  return result;
}

RunningArmsim StartArmsim(const std::vector<std::pair<std::string, std::string>>& settings,
                          const std::string& folder) {
  std::vector<std::string> environment = Environment(settings);
  std::vector<char*> envp = Pointers(environment);
  int keys[2];
  if (pipe2(keys, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, keys[0], STDIN_FILENO);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char binary[] = ARMSIM_BINARY;
  char* argv[] = {binary, nullptr};
  RunningArmsim running;
  const int spawned = posix_spawn(&running.pid, binary, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(keys[0]);
  if (spawned != 0) {
    close(keys[1]);
    return {};
  }
  running.input = keys[1];
  return running;
}

std::string MakeTempFolder() {
  char path[] = "/tmp/armsim-test-XXXXXX";
  const char* made = mkdtemp(path);
  return made == nullptr ? std::string() : std::string(made);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::string RecordedFramePath(const std::string& recordFolder, size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06zu.png", number);
  return recordFolder + name;
}
