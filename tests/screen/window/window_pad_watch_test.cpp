// What wakes the window for its gamepads, with a folder of the test's own
// for the folder of input devices and FIFOs for the gamepads' device files:
// a FIFO, like a device, is readable while input waits and reports a hang-up
// when its other end goes, as an unplugged device does.

#include "platform/screen/window/window_pad_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::PadWatch;

// Counts the wakes, and waits for them.
class Wakes {
 public:
  std::function<void()> Hook() {
    return [this] {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  int count() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  // Whether the count passes `count` within a few seconds.
  bool WaitForMoreThan(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return count_ > count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// A changed folder settles here in a tenth of the window's time, woken as
// many times meanwhile.
constexpr platform::PadSettling kSettling = {.time = 200ms, .wake = 10ms};

class PadWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    fs::create_directory(folder_ + "/input");
    std::string error;
    watch_ = PadWatch::Start(folder_ + "/input", wakes_.Hook(), error, kSettling);
    ASSERT_NE(watch_, nullptr) << error;
  }
  void TearDown() override {
    watch_.reset();
    fs::remove_all(folder_);
  }

  // A FIFO with its writing end open, as a device that can have input.
  int MakeDevice(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    if (mkfifo(path.c_str(), 0600) != 0) return -1;
    return open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }

  std::string folder_;
  Wakes wakes_;
  std::unique_ptr<PadWatch> watch_;
};

TEST_F(PadWatchTest, InputOnAWatchedFileWakesOnceItComesAndItIsReadAway) {
  const int device = MakeDevice("event0");
  ASSERT_GE(device, 0);
  ASSERT_TRUE(watch_->Watch({folder_ + "/event0"}));
  // Handing the files over wakes nothing.
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(wakes_.count(), 0);
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    const int before = wakes_.count();
    ASSERT_EQ(write(device, "event", 5), 5);
    ASSERT_TRUE(wakes_.WaitForMoreThan(before));
    // Read away: it does not wake again until more comes.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(wakes_.count(), before + 1);
  }
  close(device);
}

TEST_F(PadWatchTest, AFileThatGoesWakesOnceAndIsWatchedNoMore) {
  const int device = MakeDevice("event0");
  ASSERT_GE(device, 0);
  ASSERT_TRUE(watch_->Watch({folder_ + "/event0"}));
  std::this_thread::sleep_for(200ms);
  // Its last writer gone: a hang-up, as from a device unplugged.
  close(device);
  ASSERT_TRUE(wakes_.WaitForMoreThan(0));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(wakes_.count(), 1);
}

TEST_F(PadWatchTest, OnlyTheFilesLastHandedOverAreWatched) {
  const int first = MakeDevice("event0");
  const int second = MakeDevice("event1");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(watch_->Watch({folder_ + "/event0"}));
  ASSERT_TRUE(watch_->Watch({folder_ + "/event1"}));
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(write(first, "x", 1), 1);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(wakes_.count(), 0);
  ASSERT_EQ(write(second, "x", 1), 1);
  EXPECT_TRUE(wakes_.WaitForMoreThan(0));
  close(first);
  close(second);
}

TEST_F(PadWatchTest, AFileThatCannotBeOpenedIsSaidAndTheOthersAreWatched) {
  const int device = MakeDevice("event0");
  ASSERT_GE(device, 0);
  EXPECT_FALSE(watch_->Watch({folder_ + "/missing", folder_ + "/event0"}));
  ASSERT_EQ(write(device, "x", 1), 1);
  EXPECT_TRUE(wakes_.WaitForMoreThan(0));
  close(device);
}

// A device file appears: a wake at once, more while it is set up, then
// none.
TEST_F(PadWatchTest, ADeviceThatComesWakesAtOnceAndWhileItSettlesThenNoMore) {
  const auto changed = std::chrono::steady_clock::now();
  std::ofstream(folder_ + "/input/event7") << "";
  ASSERT_TRUE(wakes_.WaitForMoreThan(0));
  // More wakes while it settles.
  EXPECT_TRUE(wakes_.WaitForMoreThan(2));
  // Settled once its time is past, and asleep.
  std::this_thread::sleep_until(changed + kSettling.time + 50ms);
  const int settled = wakes_.count();
  std::this_thread::sleep_for(kSettling.time);
  EXPECT_EQ(wakes_.count(), settled);
  fs::remove(folder_ + "/input/event7");
  EXPECT_TRUE(wakes_.WaitForMoreThan(settled));
}

TEST(PadWatch, StartsWhereThereIsNoFolderOfInputDevices) {
  Wakes wakes;
  std::string error;
  const std::unique_ptr<PadWatch> watch = PadWatch::Start("/nonexistent/input", wakes.Hook(), error);
  ASSERT_NE(watch, nullptr) << error;
  EXPECT_FALSE(watch->Watch({"/nonexistent/input/event0"}));
  EXPECT_TRUE(watch->Watch({}));
}

}  // namespace
