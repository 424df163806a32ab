#!/usr/bin/python3
"""What the Python module costs, from Python, each figure beside the same
work done in plain Python on the pose alone (the joint values in, the seven
end points out by the same formulas, with math.cos and math.sin), in the
same run:

  key + pose     a key typed (ArrowLeft or ArrowRight) and the pose read back
  env step       ReachEnv.step without rendering
  vector step    ReachVectorEnv(256).step, in steps a second
  RGB 4:3 frame  a key typed and the frame at 640 x 480 in RGB; its floor is
                 numpy's copy of the picture's bytes

Run by ./build.sh bench, with Debian's python3 and the module in
build/python:  PYTHONPATH=build/python /usr/bin/python3 tools/bench-python.py
Each figure is the best of 7 repetitions, as the others of the same run.
"""

import math
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "build", "python"))
import armsim  # noqa: E402

REPEATS = 7


def best(work, count):
    """The fastest of REPEATS runs of `count` calls of work, per call, in µs."""
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        work(count)
        times.append((time.perf_counter() - start) / count * 1e6)
    return min(times)


# The pose in plain Python: what the program computes, with Python's floats.
def plain_pose(a1, a2, a3, closed):
    def end(x, y, length, theta):
        radians = theta * math.pi / 180.0
        return int(x + length * math.cos(radians)), int(y + length * math.sin(radians))
    points = [(245, 230)]
    theta = a1
    for length, turn in ((125, 0), (100, a2), (75, a3)):
        theta += turn
        points.append(end(*points[-1], length, theta))
    claw = []
    for first, second in ((-45, 90 if closed else 45), (45, -90 if closed else -45)):
        start = end(*points[-1], 20, theta + first)
        claw.append((start, end(*start, 20, theta + first + second)))
    return points, claw


class PlainArm:
    def __init__(self):
        self.joints = [-90, 90, -90]
        self.selected = 3
        self.closed = True
        self.pose = plain_pose(*self.joints, self.closed)

    def key(self, arrow):
        i = self.selected - 1
        low, high = ((-190, 10), (-160, 160), (-160, 160))[i]
        if arrow < 0 and self.joints[i] > low:
            self.joints[i] -= 2
        if arrow > 0 and self.joints[i] < high:
            self.joints[i] += 2
        self.pose = plain_pose(*self.joints, self.closed)
        return self.pose


def key_and_pose(count):
    sim = armsim.Simulator()
    keys = ("ArrowLeft", "ArrowRight")
    for i in range(count):
        sim.press(keys[i & 1])
        sim.pose.angles


def plain_key_and_pose(count):
    arm = PlainArm()
    for i in range(count):
        arm.key(-1 if i & 1 == 0 else 1)


def env_step(count):
    env = armsim.ReachEnv(max_steps=10**9)
    env.reset(seed=1)
    for i in range(count):
        env.step(3 + (i & 1))


def plain_env_step(count):
    arm = PlainArm()
    target = (100.0, 100.0)
    for i in range(count):
        points, claw = arm.key(-1 if i & 1 == 0 else 1)
        tip = ((claw[0][1][0] + claw[1][1][0]) / 2, (claw[0][1][1] + claw[1][1][1]) / 2)
        distance = math.hypot(tip[0] - target[0], tip[1] - target[1])
        observation = np.array([*arm.joints, arm.selected, 1, *tip, *target], dtype=np.float32)
        (observation, -distance, distance <= 3, False, {"distance": distance})


VECTOR = 256


def vector_step(count):
    vector = armsim.ReachVectorEnv(VECTOR, max_steps=10**9)
    vector.reset(seed=1)
    actions = [np.full(VECTOR, 3), np.full(VECTOR, 4)]
    for i in range(count):
        vector.step(actions[i & 1])


def plain_vector_step(count):
    arms = [PlainArm() for _ in range(VECTOR)]
    for i in range(count):
        for arm in arms:
            arm.key(-1 if i & 1 == 0 else 1)


def rgb_frame(count):
    sim = armsim.Simulator()
    keys = ("ArrowLeft", "ArrowRight")
    for i in range(count):
        sim.press(keys[i & 1])
        sim.rgb43()


def picture_copy(count):
    picture = np.zeros((480, 640, 3), np.uint8)
    for _ in range(count):
        picture.copy()


def main():
    rows = []
    module, plain = best(key_and_pose, 20000), best(plain_key_and_pose, 20000)
    rows.append(("key + pose", f"{module:.2f} µs", f"{plain:.2f} µs", f"{plain / module:.1f} ×"))
    module, plain = best(env_step, 20000), best(plain_env_step, 20000)
    rows.append(("env step", f"{module:.2f} µs", f"{plain:.2f} µs", f"{plain / module:.1f} ×"))
    module, plain = best(vector_step, 200), best(plain_vector_step, 20)
    rows.append((f"vector step ({VECTOR})", f"{VECTOR / module * 1e6:,.0f} steps/s",
                 f"{VECTOR / plain * 1e6:,.0f} steps/s", f"{plain / module:.1f} ×"))
    module, floor = best(rgb_frame, 2000), best(picture_copy, 2000)
    rows.append(("RGB 4:3 frame", f"{1e6 / module:,.0f} frames/s ({module:.1f} µs)",
                 f"floor {floor:.1f} µs (copy of 640 x 480 x 3)", f"{module / floor:.1f} × floor"))
    width = [max(len(row[i]) for row in rows) for i in range(4)]
    print(f"{'':{width[0]}}  {'module':{width[1]}}  {'plain Python, the pose alone':{width[2]}}")
    for row in rows:
        print("  ".join(f"{cell:{width[i]}}" for i, cell in enumerate(row)))


if __name__ == "__main__":
    main()
