/*
 * Measures processor use by sampling twice. ProcessorUseOver takes a Sample before and after
 * sleeping through the span and returns the difference. SampleNow sums the counters over the
 * process's threads and keeps their ids, so that the two samples can be checked to cover the same
 * threads before one is subtracted from the other.
 */
#include "tests/support/processor_use.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Sample {
  ProcessorUse use;
  std::vector<std::string> threads;  // their ids, sorted
};

Sample SampleNow(pid_t pid) {
  Sample sample;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    long long nanoseconds = 0;
    long long waited = 0;
    long runs = 0;
    // A thread that ended after it was listed has nothing left to read here. The whole sample is
    // dropped then, since a partial sum would look like a real one.
    if (!(stat >> nanoseconds >> waited >> runs)) return {};
    sample.use.time += std::chrono::nanoseconds(nanoseconds);
    sample.use.runs += runs;
    sample.threads.push_back(task.path().filename());
  }
  sample.use.read = !error && !sample.threads.empty();
  // The kernel's listing order is not relied on: ids 12 and 9 compare equal to 9 and 12 once both
  // samples are sorted.
  std::sort(sample.threads.begin(), sample.threads.end());
  return sample;
}

}  // namespace

ProcessorUse ProcessorUseOver(pid_t pid, std::chrono::milliseconds span) {
  const Sample before = SampleNow(pid);
  std::this_thread::sleep_for(span);
  const Sample after = SampleNow(pid);
  // A thread that came or went in between would go uncounted, or count
  // against the time: no measure then.
  if (!before.use.read || !after.use.read || before.threads != after.threads) return {};
  return {after.use.time - before.use.time, after.use.runs - before.use.runs, true};
}
