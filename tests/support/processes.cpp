/*
 * Starts programs with fork and exec and collects how they end. Spawn hands back a pid, which
 * WaitForEnding polls, kills at the timeout and reaps; WaitFor reduces the Ending to one number,
 * and Describe puts it in words.
 */
#include "tests/support/processes.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/run_command.h"

std::vector<std::string> EnvironmentWithoutScreens() {
  return EnvironmentWithout({"ARMSIM_", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_"});
}

pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, int deathSignal) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> environment = options.environment;
  std::vector<char*> envp;
  // These pointers reach into the strings' own buffers, so the vector must stay unchanged until
  // the exec.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = argv;
  std::vector<char*> args;
  for (std::string& argument : arguments) args.push_back(argument.data());
  args.push_back(nullptr);
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The signal is sent only for a parent that ends after this call; a changed parent pid shows
  // that it had already gone, and the child gives up.
  if (prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || getppid() != parent) _exit(127);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(options.stdoutFd >= 0 ? options.stdoutFd : null, STDOUT_FILENO);
  dup2(options.stderrFd >= 0 ? options.stderrFd : null, STDERR_FILENO);
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(127);
  execvpe(args[0], args.data(), envp.data());
  // Reached only when the exec fails: the caller already has a pid and sees status 127 from the
  // wait.
  _exit(127);
}

Ending WaitForEnding(pid_t pid, std::chrono::steady_clock::duration timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  Ending ending;
  ending.inTime = true;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child, which would otherwise stay a zombie.
      waitpid(pid, &status, 0);
      ending.inTime = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ending.signalled = WIFSIGNALED(status);
  ending.code = ending.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return ending;
}

std::string Describe(const Ending& ending) {
  if (!ending.inTime) return "still running when the time was up";
  if (ending.signalled) return "killed by signal " + std::to_string(ending.code);
  return "exited with status " + std::to_string(ending.code);
}

int WaitFor(pid_t pid, std::chrono::steady_clock::duration timeout) {
  const Ending ending = WaitForEnding(pid, timeout);
  return ending.inTime && !ending.signalled ? ending.code : -1;
}
