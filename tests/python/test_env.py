"""The reaching environments against the rules that Gymnasium's environment
checker holds, and an episode against the native armsim."""

import hashlib
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import armsim

EPISODE = textwrap.dedent("""
    import hashlib, sys
    import numpy as np
    import armsim
    env = armsim.ReachEnv(render_mode="rgb_array", max_steps=60)
    digest = hashlib.sha256()
    observation, info = env.reset(seed=int(sys.argv[1]))
    digest.update(observation.tobytes())
    actions = np.random.default_rng(5).integers(0, 6, 200)
    for action in actions:
        observation, reward, terminated, truncated, info = env.step(int(action))
        digest.update(observation.tobytes())
        digest.update(float(reward).hex().encode())
        digest.update(bytes([terminated, truncated]))
        digest.update(env.render().tobytes())
        if terminated or truncated:
            observation, info = env.reset()
            digest.update(observation.tobytes())
    print(digest.hexdigest())
""")


def episode_digest(seed):
    done = subprocess.run([sys.executable, "-c", EPISODE, str(seed)], capture_output=True, text=True,
                          env=dict(os.environ), timeout=120, check=True)
    return done.stdout.strip()


def test_the_same_seed_and_actions_give_the_same_episode_in_two_processes():
    first, second, other = episode_digest(11), episode_digest(11), episode_digest(12)
    assert first == second
    assert first != other


def run(env, actions):
    out = []
    for action in actions:
        observation, reward, terminated, truncated, info = env.step(action)
        out.append((observation, reward, terminated, truncated, info["distance"]))
        if terminated or truncated:
            env.reset()
    return out


def test_every_observation_lies_in_its_space_and_every_array_is_fresh():
    env = armsim.ReachEnv(render_mode="rgb_array", max_steps=40)
    observation, info = env.reset(seed=3)
    assert observation.dtype == np.float32 and observation.shape == (9,)
    assert env.observation_space.contains(observation)
    seen = [observation]
    rng = np.random.default_rng(1)
    for _ in range(400):
        action = env.action_space.sample()
        assert env.action_space.contains(action)
        observation, reward, terminated, truncated, info = env.step(action)
        assert env.observation_space.contains(observation), observation
        assert reward == pytest.approx(-info["distance"]) and reward <= 0
        assert all(observation is not earlier for earlier in seen[-3:])
        seen.append(observation)
        if terminated or truncated:
            observation, info = env.reset(seed=int(rng.integers(1000)))
            assert env.observation_space.contains(observation)
    observation = env.step(0)[0]
    kept = observation.copy()
    observation[:] = -1
    assert np.array_equal(env._task.observation(), kept)
    first, second = env.render(), env.render()
    assert first is not second and np.array_equal(first, second) and first.shape == (480, 640, 3)


def test_a_seed_gives_its_target_and_the_episodes_after_it():
    env, again = armsim.ReachEnv(), armsim.ReachEnv()
    targets = []
    for e in (env, again):
        e.reset(seed=42)
        targets.append([e.target] + [e.reset()[0][7:].tolist() and e.target for _ in range(3)])
    assert targets[0] == targets[1]
    assert len(set(targets[0])) == 4
    for x, y in targets[0]:
        assert 0 <= x <= 491 and 0 <= y <= 250
    env.reset(seed=43)
    assert env.target != targets[0][0]


def test_an_episode_is_truncated_after_its_steps_and_then_refuses_more():
    env = armsim.ReachEnv(max_steps=5)
    env.reset(seed=0)
    results = [env.step(4) for _ in range(5)]
    assert [r[3] for r in results] == [False] * 4 + [True]
    with pytest.raises(armsim.EndedError, match="reset"):
        env.step(4)
    with pytest.raises(armsim.EndedError, match="reset"):
        armsim.ReachEnv().step(0)


def test_the_episode_terminates_where_the_tip_comes_within_reach():
    probe = armsim.ReachEnv()
    probe.reset(seed=9)
    distances = [-probe.step(action)[1] for action in (1, 4, 4, 4)]
    for within, ends in ((distances[-1], True), (np.nextafter(distances[-1], 0), False)):
        env = armsim.ReachEnv(reached_within=within)
        env.reset(seed=9)
        results = [env.step(action) for action in (1, 4, 4, 4)]
        assert [r[2] for r in results] == [d <= within for d in distances]
        assert results[-1][2] == ends


@pytest.mark.parametrize("action", [6, -1, 2.0, "1", None, True, np.int64(9), 2**70])
def test_an_action_outside_the_space_raises_and_changes_nothing(action):
    env = armsim.ReachEnv()
    env.reset(seed=1)
    env.step(4)
    before = (env.session_file(), env._task.observation().tobytes(), env._task.steps)
    with pytest.raises((ValueError, TypeError)):
        env.step(action)
    assert (env.session_file(), env._task.observation().tobytes(), env._task.steps) == before


def test_an_episode_is_a_session_whose_native_frames_are_its_frames(native, tmp_path):
    env = armsim.ReachEnv(render_mode="rgb_array", max_steps=300)
    env.reset(seed=21)
    frames = [env.frame]
    for action in np.random.default_rng(3).integers(0, 6, 150):
        env.step(int(action))
        frames.append((env.frames_shown, env.frame))
    session = env.session_file().replace("end\n", f"{1_000_000} 27\nend\n")
    native_frames = native["frames"](session, tmp_path)
    assert np.array_equal(frames[0], native_frames[0])
    for shown, frame in frames[1:]:
        assert np.array_equal(frame, native_frames[shown - 1])
    assert env.frames_shown == len(native_frames)


# An episode that goes on has no Escape in its file: its GIF is the native
# one of that file ended at `end`, by default two seconds after its last key.
@pytest.mark.parametrize("end", [None, 5000])
def test_an_episodes_gif_is_the_native_gif_of_its_session_ended_at_its_end(end, native, tmp_path):
    env = armsim.ReachEnv()
    env.reset(seed=7)
    for action in [0, 3, 3, 1, 4, 5, 2, 4]:
        env.step(action)
    session = env.session_file()
    last = int(session.splitlines()[-2].split()[0])
    escape = last + 2000 if end is None else end
    native["run"](session.replace("end\n", f"{escape} 27\nend\n"), tmp_path, record=tmp_path / "native.gif")
    assert (tmp_path / "native.gif").read_bytes() == env.gif(end)


def test_a_vector_of_environments_steps_as_each_environment_alone():
    n, seed, max_steps = 5, 100, 30
    vector = armsim.ReachVectorEnv(n, max_steps=max_steps)
    singles = [armsim.ReachEnv(max_steps=max_steps) for _ in range(n)]
    observations, _ = vector.reset(seed=seed)
    for i, env in enumerate(singles):
        assert np.array_equal(observations[i], env.reset(seed=seed + i)[0])
    # Reset without a seed: each from where its stream stands.
    observations, _ = vector.reset()
    for i, env in enumerate(singles):
        assert np.array_equal(observations[i], env.reset()[0])
    actions = np.random.default_rng(8).integers(0, 6, (80, n))
    ended = [False] * n
    for step in actions:
        observations, rewards, terminated, truncated, _ = vector.step(step)
        assert observations.shape == (n, 9) and rewards.shape == (n,)
        assert vector.observation_space.contains(observations)
        for i, env in enumerate(singles):
            if ended[i]:
                observation, _ = env.reset()
                expected = (observation, 0.0, False, False)
            else:
                observation, reward, term, trunc, _ = env.step(int(step[i]))
                expected = (observation, reward, term, trunc)
            assert np.array_equal(observations[i], expected[0]), (i, step)
            assert (rewards[i], terminated[i], truncated[i]) == expected[1:]
            ended[i] = bool(terminated[i] or truncated[i])


@pytest.mark.parametrize("actions", [
    np.array([4, 4, 6]), np.array([4, -1, 4]), np.array([4, 4]), np.array([[4, 4, 4]]), np.array([4.0, 4.0, 4.0]),
    [4, 4, "4"],
])
def test_a_vector_refuses_actions_outside_its_space_before_any_moves(actions):
    vector = armsim.ReachVectorEnv(3)
    vector.reset(seed=4)
    before = [vector.task(i).session_file() for i in range(3)]
    with pytest.raises(ValueError):
        vector.step(actions)
    assert [vector.task(i).session_file() for i in range(3)] == before
