"""Reaching with the program's own keys, as Gymnasium environments.

ReachEnv follows Gymnasium's Env interface (reset, step, render, the
spaces); where gymnasium can be imported it is a gymnasium.Env and its
spaces are Gymnasium's. armsim does not depend on Gymnasium, which Debian
does not ship, and is tested without it: the path with gymnasium installed
is not tested here.

The task: bring the clamp's tip, the point between the two finger tips, to
a target point in the work area. The target is the tip of a pose that the
program computes from random joint values (drawn from the episode's seed),
with the clamp closed, inside the work area: every target can be reached.

- action: one of the program's keys, Discrete(6): 0, 1, 2 select joint 1,
  2, 3; 3 and 4 turn the selected joint left and right by 2 degrees; 5
  opens or closes the clamp.
- observation: 9 float32 numbers: a1theta, a2phi, a3phi (degrees), the
  selected joint, the clamp (1 closed), the tip's x and y, the target's x
  and y (work-area pixels).
- reward: minus the tip's distance from the target, in pixels.
- terminated: the tip within `reached_within` pixels (3) of the target;
  truncated: after `max_steps` steps (500).

An episode is a session: its keys, 100 ms apart, in `session_file()`;
played in the native armsim they give the frames that `render()` shows.
"""

import random

import numpy as np

from armsim import _armsim
from armsim.spaces import box, discrete, gymnasium

ACTIONS = tuple(_armsim.REACH_ACTIONS)
LOW = np.asarray(_armsim.REACH_LOW, dtype=np.float32)
HIGH = np.asarray(_armsim.REACH_HIGH, dtype=np.float32)

_Env = gymnasium.Env if gymnasium is not None else object


def _fresh_seed():
    return random.SystemRandom().getrandbits(64)


class ReachEnv(_Env):
    """One simulator and its target; see the module's documentation."""

    metadata = {"render_modes": ["rgb_array"], "render_fps": 10}

    def __init__(self, render_mode=None, max_steps=500, reached_within=3.0):
        if render_mode not in (None, "rgb_array"):
            raise ValueError(f"render_mode is None or 'rgb_array', not {render_mode!r}")
        self.render_mode = render_mode
        self.action_space = discrete(len(ACTIONS))
        self.observation_space = box(LOW, HIGH, (len(LOW),), np.float32)
        self._task = _armsim._ReachTask(max_steps=max_steps, reached_within=reached_within, interval=100)
        self._seeded = False

    def reset(self, *, seed=None, options=None):
        """Starts an episode: (observation, info). A seed starts the targets'
        stream anew; without one the next target comes from the stream."""
        if seed is None and not self._seeded:
            seed = _fresh_seed()
        if gymnasium is not None:
            super().reset(seed=seed)
        observation = self._task.reset(seed)
        self._seeded = True
        return observation, {"distance": float(self.distance)}

    def step(self, action):
        """Types the action's key: (observation, reward, terminated, truncated, info)."""
        return self._task.step(action)

    def render(self):
        """The frame on view at 4:3, (480, 640, 3) RGB, with render_mode
        "rgb_array"; None without a render mode."""
        if self.render_mode is None:
            return None
        return self._task.render()

    def close(self):
        pass

    @property
    def frame(self):
        """The frame on view as colour indices, (350, 640)."""
        return self._task.frame

    @property
    def pose(self):
        return self._task.pose

    @property
    def target(self):
        return self._task.target

    @property
    def tip(self):
        return self._task.tip

    @property
    def distance(self):
        (x, y), (tx, ty) = self._task.tip, self._task.target
        return float(np.hypot(x - tx, y - ty))

    @property
    def frames_shown(self):
        return self._task.frames_shown

    def session_file(self):
        """The episode's keys as a session file, as armsim records them."""
        return self._task.session_file()

    def gif(self, end=None):
        """The episode as the GIF that armsim records of its session file
        ended by an Escape at `end` ms (by default two seconds after the last
        key), as Simulator.gif makes it: the actions have no Escape."""
        return self._task.gif(end)


class ReachVectorEnv:
    """`num_envs` reaching tasks stepped together in C++, with batched
    arrays in and out, as Gymnasium's vector environments: reset(seed) ->
    (observations, info); step(actions) -> (observations, rewards,
    terminated, truncated, info). Environment i starts from seed + i. One
    whose episode ended at a step starts its next episode at the step
    after, with reward 0 (Gymnasium's next-step autoreset)."""

    metadata = {"autoreset_mode": "NextStep"}

    def __init__(self, num_envs, max_steps=500, reached_within=3.0):
        self._tasks = _armsim._ReachVector(num_envs=num_envs, max_steps=max_steps, reached_within=reached_within,
                                           interval=100)
        self.num_envs = int(num_envs)
        self.single_action_space = discrete(len(ACTIONS))
        self.single_observation_space = box(LOW, HIGH, (len(LOW),), np.float32)
        self.action_space = box(0, len(ACTIONS) - 1, (self.num_envs,), np.int64)
        self.observation_space = box(np.tile(LOW, (self.num_envs, 1)), np.tile(HIGH, (self.num_envs, 1)),
                                     (self.num_envs, len(LOW)), np.float32)
        self._seeded = False

    def reset(self, *, seed=None, options=None):
        if seed is None and not self._seeded:
            seed = _fresh_seed()
        self._seeded = True
        return self._tasks.reset(seed), {}

    def step(self, actions):
        observations, rewards, terminated, truncated = self._tasks.step(actions)
        return observations, rewards, terminated, truncated, {}

    def task(self, i):
        """Environment i's task: its frame, pose, target and session file."""
        return self._tasks.task(i)

    def close(self):
        pass
