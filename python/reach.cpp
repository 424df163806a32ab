/*
 * Runs episodes in which typed keys move the arm's tip towards a random target. Reset draws a
 * reachable target from the seeded stream and starts a new simulator; Take then types one key,
 * measures the distance left and decides whether the episode is over, and Observe writes the state
 * as floats. ReachVector steps many such tasks side by side and restarts the ended ones itself.
 */
#include "python/reach.h"

#include <cmath>
#include <string>

#include "python/key_names.h"

namespace pyarmsim {

namespace {

// The work area, in its own pixels, and how far the tip can be from the
// shoulder: the three links and a finger, one pixel more for truncation.
constexpr float kWorkRight = 491;
constexpr float kWorkBottom = 250;
constexpr float kShoulderX = 245;
constexpr float kShoulderY = 230;
// 341 in all, so the tip's bounds below run from -96 to 586 in x and from -111 to 571 in y.
constexpr float kReach = 125 + 100 + 75 + 40 + 1;

// splitmix64: the same numbers from the same seed on every machine.
uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A joint value from `low` to `high` in steps of 2, as the keys reach them.
int16_t JointValue(uint64_t& stream, int16_t low, int16_t high) {
  // From -190 to 10 there are 101 values: the largest draw is 100, giving -190 + 200 = 10. With an
  // odd span `high` itself would not be reached.
  const uint64_t steps = static_cast<uint64_t>(high - low) / 2 + 1;
  return static_cast<int16_t>(low + 2 * static_cast<int>(Next(stream) % steps));
}

// Midway between the ends of segments 1 and 3, one on each finger; dividing by 2.0 keeps halves,
// so 245 and 248 give 246.5.
Point TipOf(const GlobalValues& v) {
  return {(v.cxf[1] + v.cxf[3]) / 2.0, (v.cyf[1] + v.cyf[3]) / 2.0};
}

// The typed key of an action, its codes at the time after the last key.
void TypeAction(Simulator& sim, int64_t action, int64_t interval) {
  static const std::array<std::vector<uint8_t>, kReachActions.size()> kCodes = [] {
    std::array<std::vector<uint8_t>, kReachActions.size()> codes;
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = KeyCodes(kReachActions[i]);
    return codes;
  }();
  const std::vector<uint8_t>& codes = kCodes[static_cast<size_t>(action)];
  const int64_t ms = sim.LastMs() + interval;
  // Room for an extended key, whose 0 and scan code are typed at the same ms.
  SessionKey keys[2];
  for (size_t i = 0; i < codes.size(); ++i) keys[i] = {ms, codes[i]};
  sim.Type(std::span<const SessionKey>(keys, codes.size()));
}

void CheckAction(int64_t action) {
  if (action < 0 || action >= static_cast<int64_t>(kReachActions.size())) {
    throw KeyError("an action is 0 to 5 (the keys 1, 2, 3, ArrowLeft, ArrowRight, Space), not " +
                   std::to_string(action));
  }
}

}  // namespace

// The order must match Observe: three joints, selected joint, clamp, tip, target.
std::array<float, kReachObservations> ReachLow() {
  return {-190, -160, -160, 1, 0, kShoulderX - kReach, kShoulderY - kReach, 0, 0};
}

std::array<float, kReachObservations> ReachHigh() {
  return {10, 160, 160, 3, 1, kShoulderX + kReach, kShoulderY + kReach, kWorkRight, kWorkBottom};
}

Reach::Reach(const ReachSettings& settings) : settings_(settings) {}

void Reach::Reset(uint64_t seed) {
  stream_ = seed;
  Begin();
}

// Goes on from where the last episode's draws left stream_, so one seed fixes the whole sequence
// of targets, not just the first.
void Reach::Reset() { Begin(); }

void Reach::Begin() {
  // The tip of a pose of the program's with the clamp closed, inside the
  // work area; start-up's own tip where the stream finds none soon.
  Point target = TipOf(PoseAt({-90, 90, -90}, 1));
  for (int tries = 0; tries < 1000; ++tries) {
    // Braced initialisers run left to right, so a seed gives each joint the same draw under any
    // compiler.
    const std::array<int16_t, 3> joints = {JointValue(stream_, -190, 10), JointValue(stream_, -160, 160),
                                           JointValue(stream_, -160, 160)};
    const Point tip = TipOf(PoseAt(joints, 1));
    if (tip.x >= 0 && tip.x <= kWorkRight && tip.y >= 0 && tip.y <= kWorkBottom) {
      target = tip;
      break;
    }
  }
  target_ = target;
  sim_ = std::make_unique<Simulator>();
  steps_ = 0;
  over_ = false;
}

Simulator& Reach::Sim() {
  if (sim_ == nullptr) throw EndedError("the environment has no episode yet: call reset() first");
  return *sim_;
}

Point Reach::Tip() const { return TipOf(sim_->Values()); }

double Reach::Distance() const {
  const Point tip = Tip();
  return std::hypot(tip.x - target_.x, tip.y - target_.y);
}

// The checks come before the typing, so a refused action leaves the episode and its step count as
// they were.
Step Reach::Take(int64_t action) {
  CheckAction(action);
  if (sim_ == nullptr) throw EndedError("the environment has no episode yet: call reset() first");
  if (over_) throw EndedError("the episode has ended: call reset() to start the next one");
  TypeAction(*sim_, action, settings_.interval);
  ++steps_;
  const double distance = Distance();
  const bool terminated = distance <= settings_.reachedWithin;
  // Reaching the target on the last allowed step counts as terminated, not truncated.
  const bool truncated = !terminated && steps_ >= settings_.maxSteps;
  over_ = terminated || truncated;
  // A tip 3 pixels off in x and 4 in y earns -5.
  return {-distance, terminated, truncated};
}

void Reach::Observe(float* out) const {
  const GlobalValues& v = sim_->Values();
  const Point tip = Tip();
  const float values[kReachObservations] = {
      static_cast<float>(v.a1theta), static_cast<float>(v.a2phi),     static_cast<float>(v.a3phi),
      static_cast<float>(sim_->Selected()), static_cast<float>(v.cstat), static_cast<float>(tip.x),
      static_cast<float>(tip.y),     static_cast<float>(target_.x),   static_cast<float>(target_.y)};
  std::copy(values, values + kReachObservations, out);
}

ReachVector::ReachVector(size_t count, const ReachSettings& settings) : ended_(count, false) {
  tasks_.reserve(count);
  for (size_t i = 0; i < count; ++i) tasks_.emplace_back(settings);
}

void ReachVector::Reset(uint64_t seed, float* observations) {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    // Seed 7 gives the tasks 7, 8, 9 and so on, so their targets differ.
    tasks_[i].Reset(seed + i);
    ended_[i] = false;
    tasks_[i].Observe(observations + i * kReachObservations);
  }
}

void ReachVector::Reset(float* observations) {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    tasks_[i].Reset();
    ended_[i] = false;
    tasks_[i].Observe(observations + i * kReachObservations);
  }
}

void ReachVector::Take(const int64_t* actions, float* observations, double* rewards, bool* terminated,
                       bool* truncated) {
  // All actions are checked before one is typed; otherwise a bad one halfway would leave the
  // earlier tasks a step ahead.
  for (size_t i = 0; i < tasks_.size(); ++i) CheckAction(actions[i]);
  for (size_t i = 0; i < tasks_.size(); ++i) {
    Reach& task = tasks_[i];
    // An episode that ended on the previous call restarts here: its action is checked but not
    // typed, the reward is 0, and the observation is the new start. The final observation went out
    // with the end flags.
    if (ended_[i]) {
      task.Reset();
      ended_[i] = false;
      rewards[i] = 0;
      terminated[i] = false;
      truncated[i] = false;
    } else {
      const Step step = task.Take(actions[i]);
      rewards[i] = step.reward;
      terminated[i] = step.terminated;
      truncated[i] = step.truncated;
      ended_[i] = step.terminated || step.truncated;
    }
    task.Observe(observations + i * kReachObservations);
  }
}

}  // namespace pyarmsim
