#pragma once
// What a running program takes of the processor while it waits for a key,
// read from what the kernel counts for each of its threads
// (/proc/PID/task/TID/schedstat): the time they ran, in nanoseconds, and
// how many times they were put on a processor, which counts their wake-ups.

#include <chrono>
#include <sys/types.h>

struct ProcessorUse {
  std::chrono::nanoseconds time{0};
  long runs = 0;
  bool read = false;  // false where the program's threads could not be read
};

// Over `span`, from now: what the threads of `pid` took.
// Not read where a thread came or went meanwhile.
ProcessorUse ProcessorUseOver(pid_t pid, std::chrono::milliseconds span);
