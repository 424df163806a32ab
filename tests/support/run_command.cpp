/*
 * Runs a command to its end, feeding it input and gathering what it prints. RunCommand sets up two
 * pipes and spawns the child, Exchange moves the bytes until the output ends, and a polling wait
 * then takes the exit status. One deadline covers both stages. A command that cannot be started
 * leaves the status at -1.
 */
#include "tests/support/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The result points into `texts`, which must outlive it unchanged; the closing null is what exec
// expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Writes `input` and reads the output as they are ready, so that neither
// side waits on a full pipe, until the output ends or `deadline`.
void Exchange(int in, int out, std::string_view input, Clock::time_point deadline, std::string& output) {
  // With nothing to send, the command meets the end of its input at once.
  if (input.empty()) {
    close(in);
    in = -1;
  }
  while (out >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd ready[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
    if (poll(ready, in >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) break;
    if (in >= 0 && ready[1].revents != 0) {
      const ssize_t wrote = write(in, input.data(), input.size());
      if (wrote > 0) input.remove_prefix(static_cast<size_t>(wrote));
      if (wrote <= 0 || input.empty()) {
        // Closing is what tells the command that its input is over.
        close(in);
        in = -1;
      }
    }
    // A hang-up without POLLIN also lands here; read then returns 0 and the loop ends.
    if (ready[0].revents != 0) {
      char buffer[4096];
      const ssize_t got = read(out, buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<size_t>(got));
    }
  }
  if (in >= 0) close(in);
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
  CommandResult result;
  int output[2];
  int input[2];
  // Close-on-exec keeps our ends out of the child, which would otherwise hold its own input open
  // and never see it end; the dup2 copies below do not inherit the flag.
  if (pipe2(output, O_CLOEXEC) != 0) return result;
  if (pipe2(input, O_CLOEXEC) != 0) {
    close(output[0]);
    close(output[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = options.environment;
  const std::vector<char*> args = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While we held a write end, read would never report the end of the output.
  close(output[1]);
  close(input[0]);
  if (spawned != 0) {
    close(output[0]);
    close(input[1]);
    result.output = "cannot start " + argv[0];
    return result;
  }
  const auto deadline = Clock::now() + options.timeout;
  Exchange(input[1], output[0], options.input, deadline, result.output);
  close(output[0]);
  int status = 0;
  // A command can close its output before it exits, so it is still waited for, up to the same
  // deadline.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& folder) {
  CommandOptions options;
  options.folder = folder;
  return RunCommand(argv, options);
}

std::vector<std::string> EnvironmentWithout(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    bool keep = true;
    for (const char* prefix : prefixes) {
      // The prefix is held against the whole NAME=VALUE text: "DISPLAY=" drops that one variable,
      // "SDL_" a whole family.
      if (text.starts_with(prefix)) keep = false;
    }
    if (keep) environment.emplace_back(text);
  }
  return environment;
}
