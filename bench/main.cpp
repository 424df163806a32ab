// Runs the benchmarks with Google Benchmark's own reporters and flags
// (--benchmark_format, --benchmark_out, --benchmark_filter, repetitions and
// the rest), then prints each benchmark's ratio to its floor: BM_X beside
// BM_XFloor, and BM_X/ARGS beside BM_XFloor/ARGS.
//
//   ./build/armsim_bench
//   ./build/armsim_bench --benchmark_format=json > results.json
//
// The ratios are for the console only: after the table on standard output,
// or on standard error where standard output carries another format.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The name of the floor of benchmark `name`; "" for a floor itself.
std::string FloorOf(const std::string& name) {
  const size_t slash = name.find('/');
  const std::string base = name.substr(0, slash);
  const std::string arguments = slash == std::string::npos ? "" : name.substr(slash);
  if (base.size() >= 5 && base.compare(base.size() - 5, 5, "Floor") == 0) return "";
  return base + "Floor" + arguments;
}

// Hands every report to the display reporter that the flags chose, and keeps
// the time of each benchmark for the ratios.
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  explicit RatioReporter(BenchmarkReporter* display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) Keep(run);
    display_->ReportRuns(runs);
  }

  void Finalize() override { display_->Finalize(); }

  void PrintRatios(std::FILE* out) const {
    size_t width = 0;
    for (const std::string& name : order_) width = std::max(width, name.size());
    bool first = true;
    for (const std::string& name : order_) {
      const std::string floor = FloorOf(name);
      if (floor.empty() || !times_.count(floor)) continue;
      if (first) std::fprintf(out, "\nEach benchmark beside its floor (real time%s):\n", repeated_ ? ", medians" : "");
      first = false;
      const double time = times_.at(name);
      const double floorTime = times_.at(floor);
      std::fprintf(out, "%-*s %11.0f ns = %6.2f x %s (%.0f ns)\n", static_cast<int>(width), name.c_str(), time,
                   time / floorTime, floor.c_str(), floorTime);
    }
  }

 private:
  // With repetitions the median stands for the benchmark; without, its run.
  void Keep(const Run& run) {
    if (run.error_occurred) return;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) return;
    const std::string name = run.run_name.str();
    if (!times_.count(name)) order_.push_back(name);
    if (median) {
      medians_[name] = true;
      repeated_ = true;
    } else if (medians_.count(name)) {
      return;
    }
    times_[name] = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }

  BenchmarkReporter* display_;
  std::vector<std::string> order_;         // the benchmarks in the order they ran
  std::map<std::string, double> times_;    // nanoseconds an iteration
  std::map<std::string, bool> medians_;    // the time is a median
  bool repeated_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The reporter that --benchmark_format asks for, owned here as the library
  // owns it when it makes it itself.
  const std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
  RatioReporter reporter(display.get());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool console = dynamic_cast<benchmark::ConsoleReporter*>(display.get()) != nullptr;
  std::fflush(stdout);
  reporter.PrintRatios(console ? stdout : stderr);
  benchmark::Shutdown();
  return 0;
}
