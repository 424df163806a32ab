// The Python module's simulator in C++, where the sanitized build watches
// it too: simulators interleaved, keys refused whole, a played session's
// keys after its Escape left unread, and its GIF read back by giflib.

#include "python/simulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gif_read.h"

namespace {

using pyarmsim::SessionKey;
using pyarmsim::Simulator;

// Keys a pass each, 100 ms apart; ArrowLeft and ArrowRight as their two codes.
std::vector<SessionKey> Keys(const std::string& typed, int64_t from = 100) {
  std::vector<SessionKey> keys;
  int64_t ms = from;
  for (const char c : typed) {
    // An arrow's two codes share one time, and the clock moves on once a character: "3>" gives '3'
    // at 100, then 0 and 77 both at 200.
    if (c == '<' || c == '>') {
      keys.push_back({ms, 0});
      keys.push_back({ms, static_cast<uint8_t>(c == '<' ? 75 : 77)});
    } else {
      keys.push_back({ms, static_cast<uint8_t>(c)});
    }
    ms += 100;
  }
  return keys;
}

// Element 0 is the picture before any key and element k the one after the k-th key, an arrow
// counting as one key.
std::vector<platform::Page> FramesAlone(const std::string& typed) {
  Simulator sim;
  std::vector<platform::Page> frames = {sim.Frame()};
  const std::vector<SessionKey> keys = Keys(typed);
  for (size_t i = 0; i < keys.size(); i += keys[i].code == 0 ? 2 : 1) {
    // Both codes of an arrow go in one call, since a 0 without its scan code is refused.
    sim.Type(std::span(keys).subspan(i, keys[i].code == 0 ? 2 : 1));
    frames.push_back(sim.Frame());
  }
  return frames;
}

TEST(Simulator, TwoInterleavedGiveTheFramesTheyGiveAlone) {
  const std::string a = "1<<<<< >>>3>>";
  const std::string b = "2>>>>>>> <<1<";
  const std::vector<platform::Page> aloneA = FramesAlone(a), aloneB = FramesAlone(b);
  Simulator simA, simB;
  const std::vector<SessionKey> keysA = Keys(a), keysB = Keys(b);
  // frame counts keys, not codes, and starts at 1 because element 0 of the lone runs comes before
  // the first key.
  size_t i = 0, j = 0, frame = 1;
  while (i < keysA.size() || j < keysB.size()) {
    if (i < keysA.size()) {
      const size_t n = keysA[i].code == 0 ? 2 : 1;
      simA.Type(std::span(keysA).subspan(i, n));
      i += n;
      EXPECT_EQ(simA.Frame(), aloneA[frame]) << "a, key " << frame;
    }
    if (j < keysB.size()) {
      const size_t n = keysB[j].code == 0 ? 2 : 1;
      simB.Type(std::span(keysB).subspan(j, n));
      j += n;
      EXPECT_EQ(simB.Frame(), aloneB[frame]) << "b, key " << frame;
    }
    ++frame;
  }
}

TEST(Simulator, RefusesABadCallWholeAndChangesNothing) {
  struct Case {
    const char* what;
    std::vector<SessionKey> keys;
  };
  // The first two cases open with a good key, so a simulator that took keys until it met the bad
  // one would show a longer session. Their times lie after the 200 ms where the keys typed before
  // end, so the fault is within the call itself.
  const Case cases[] = {
      {"a time that goes back", {{500, '2'}, {400, '1'}}},
      {"a 0 with no scan code", {{500, '2'}, {500, 0}}},
      {"a key after Escape", {{500, 27}, {600, '1'}}},
      {"a time past the limit", {{platform::kMaxSessionMs + 1, '1'}}},
  };
  for (const Case& c : cases) {
    Simulator sim;
    sim.Type(Keys("2>"));
    const pyarmsim::GlobalValues before = sim.Values();
    const std::vector<SessionKey> session = sim.Session();
    const platform::Page frame = sim.Frame();
    EXPECT_THROW(sim.Type(c.keys), pyarmsim::KeyError) << c.what;
    EXPECT_EQ(sim.Session(), session) << c.what;
    EXPECT_EQ(sim.Values().a2phi, before.a2phi) << c.what;
    EXPECT_EQ(sim.Selected(), 2) << c.what;
    EXPECT_EQ(sim.Frame(), frame) << c.what;
  }
}

TEST(Simulator, APlayedSessionEndsAtItsEscapeAndItsGifHasAFrameForEachShown) {
  // The hex escape ends at '>', which is no hex digit; a digit or a letter from a to f there would
  // be taken into it.
  std::vector<SessionKey> keys = Keys("3>> \x1b>>");
  Simulator sim;
  sim.Play(keys);
  EXPECT_TRUE(sim.Ended());
  EXPECT_EQ(sim.Session().size(), 7u);  // the codes up to Escape, read; not the four after it
  EXPECT_EQ(sim.Values().a3phi, -86);
  // 10000 ms is later than every key played, so only the ended session can be the reason for
  // refusing.
  EXPECT_THROW(sim.Type(Keys("1", 10000)), pyarmsim::EndedError);

  const std::string bytes = pyarmsim::SessionGif(keys, 0);
  GifRecording gif;
  std::string error;
  ASSERT_TRUE(ReadGifBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), gif, error)) << error;
  EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
  // Delays are in hundredths of a second. The '3' at 100 ms shows no frame of its own, so the
  // first frame stays until the arrow at 200 ms, which gives 20. The arrows at 200 and 300 and the
  // space at 400 each show a frame that lasts 100 ms, which gives 10, the last one ending at the
  // Escape at 500.
  ASSERT_EQ(gif.frames.size(), static_cast<size_t>(sim.FramesShown()));
  // Each frame stays until the key after it; the last until the Escape.
  const std::vector<int> delays = {20, 10, 10, 10};
  for (size_t i = 0; i < delays.size(); ++i) EXPECT_EQ(gif.frames[i].delay, delays[i]) << i;
  const platform::Page& last = sim.Frame();
  EXPECT_TRUE(std::equal(last.begin(), last.end(), gif.frames.back().picture.begin()));
}

}  // namespace
