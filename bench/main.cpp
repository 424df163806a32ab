// Runs every benchmark, then prints each one's ratio to its floor (the
// benchmark of the same name with "Floor" after it).
//
//   ./build/armsim_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The console table as usual, and the time of each run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // In colour on a terminal only.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const double nanoseconds = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate || !medians_.count(run.run_name.function_name)) {
        times_[run.run_name.function_name] = nanoseconds;
      }
      if (run.run_type == Run::RT_Aggregate) medians_[run.run_name.function_name] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    for (const char* name : {"BM_Frame", "BM_StaticScreen", "BM_Convert"}) {
      const std::string floor = std::string(name) + "Floor";
      if (!times_.count(name) || !times_.count(floor)) continue;
      std::printf("%-16s %9.0f ns = %5.2f x its floor (%.0f ns)\n", name, times_.at(name),
                  times_.at(name) / times_.at(floor), times_.at(floor));
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
