#pragma once
// The reaching task, for the Gymnasium-style environments: bring the
// clamp's tip (the point between its two finger tips) to a target point in
// the work area with the program's own keys. Each episode is a fresh
// simulator and a target drawn from the episode's seed: the tip of a pose
// the program computes from random joint values, inside the work area. Every
// step types one key; no frame is drawn until one is asked for.
//
// Observation, nine numbers: the three joint values, the selected joint,
// the clamp (1 closed), the tip's x and y, the target's x and y (work-area
// pixels). Reward: minus the tip's distance from the target, in pixels.
// The episode ends (terminated) when the tip is within `reachedWithin`
// pixels of the target, and is cut short (truncated) after `maxSteps`.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "python/pose.h"
#include "python/simulator.h"

namespace pyarmsim {

// The actions, as the keys they type.
constexpr std::array<const char*, 6> kReachActions = {"1", "2", "3", "ArrowLeft", "ArrowRight", "Space"};
constexpr int kReachObservations = 9;

struct ReachSettings {
  int64_t maxSteps = 500;
  double reachedWithin = 3.0;
  int64_t interval = 100;  // ms between the keys of the session
};

// The bounds of each observation, low and high.
std::array<float, kReachObservations> ReachLow();
std::array<float, kReachObservations> ReachHigh();

struct Step {
  double reward;
  bool terminated;
  bool truncated;
};

class Reach {
 public:
  explicit Reach(const ReachSettings& settings);

  // A new episode: a fresh simulator, and the target drawn from `seed`; the
  // episodes after it draw theirs from where this one left the seed's stream.
  void Reset(uint64_t seed);
  // The next episode, its target drawn from the stream.
  void Reset();
  // Types the action's key. Throws KeyError for an action outside the space
  // and EndedError before the first Reset or after the episode has ended.
  Step Take(int64_t action);

  void Observe(float* out) const;
  double Distance() const;
  Point Tip() const;
  Point Target() const { return target_; }
  int64_t Steps() const { return steps_; }
  bool Over() const { return over_; }
  Simulator& Sim();

 private:
  void Begin();

  ReachSettings settings_;
  std::unique_ptr<Simulator> sim_;
  uint64_t stream_ = 0;
  Point target_ = {};
  int64_t steps_ = 0;
  bool over_ = false;
};

// N reaching tasks stepped together, in arrays: the sub-task whose episode
// ended at the last step starts its next episode at this step (its reward
// 0, neither terminated nor truncated), as Gymnasium's vector environments
// reset on the next step.
class ReachVector {
 public:
  ReachVector(size_t count, const ReachSettings& settings);
  size_t size() const { return tasks_.size(); }
  // Sub-task i starts from seed + i.
  void Reset(uint64_t seed, float* observations);
  // Each sub-task's next episode, its target from where its stream stands.
  void Reset(float* observations);
  // Throws KeyError, before any task moves, for an action outside the space.
  void Take(const int64_t* actions, float* observations, double* rewards, bool* terminated, bool* truncated);
  Reach& Task(size_t i) { return tasks_[i]; }

 private:
  std::vector<Reach> tasks_;
  std::vector<bool> ended_;
};

}  // namespace pyarmsim
