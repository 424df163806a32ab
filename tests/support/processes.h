#pragma once
// Programs that the end-to-end tests start and leave running beside them (an
// X server, armsim in a window, a window manager), ended however the test
// goes: none outlives the test process.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// This process's environment without anything that chooses or reaches a
// display or sets armsim up, so that each test says exactly what it runs
// with.
std::vector<std::string> EnvironmentWithoutScreens();

struct SpawnOptions {
  std::vector<std::string> environment = EnvironmentWithoutScreens();
  std::string folder;  // empty: the current one
  int stdoutFd = -1;   // -1: /dev/null
  int stderrFd = -1;
};

// -1 where the program cannot be started (`argv[0]` is looked for in PATH).
// The child gets `deathSignal` when this process ends, so that nothing
// outlives a test that crashed or was killed for taking too long.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, int deathSignal = 9);

// How a child ended.
struct Ending {
  bool inTime = false;     // it ended within the time allowed; one still running then is killed
  bool signalled = false;  // killed by a signal (a crash included) rather than exiting
  int code = -1;           // the exit status, or the number of the signal
};

Ending WaitForEnding(pid_t pid, std::chrono::steady_clock::duration timeout);
std::string Describe(const Ending& ending);

// The exit status of the child, or -1 where it did not exit normally within
// `timeout`; a child still running then is killed.
int WaitFor(pid_t pid, std::chrono::steady_clock::duration timeout);
