"""The module against the native armsim: the same keys give the same frames,
the same globals, the same session file and the same GIF."""

import io

import numpy as np
import pytest
from PIL import Image

import armsim

# Every joint to both limits and one press past each, the clamp opened and
# closed, and keys that draw a frame and change nothing (Up, F1) or do
# nothing at all (K typed as a letter, a code above 127).
SWEEP = (
    ["1"] + ["ArrowLeft"] * 51 + ["ArrowRight"] * 101 + ["Space"]
    + ["2"] + ["ArrowLeft"] * 126 + ["ArrowRight"] * 321 + ["Space", "ArrowUp", "K", 200]
    + ["3"] + ["ArrowLeft"] * 36 + ["ArrowRight"] * 321 + ["F1", "3", "Space", "Space"]
)


def sweep_simulator():
    sim = armsim.Simulator()
    for key in SWEEP:
        sim.press(key)
    return sim


def test_every_frame_and_every_pose_of_a_sweep_are_the_programs(native, tmp_path):
    typed = sweep_simulator()
    typed.press("Escape")
    session = typed.session_file()
    frames = native["frames"](session, tmp_path)
    passes = native["globals"](session, tmp_path)

    sim = armsim.Simulator()
    assert np.array_equal(sim.frame, frames[0])
    # Each pass's line holds the globals that the key before it left.
    assert passes[0][1] == sim.globals()
    limits_reached = set()
    for i, key in enumerate(SWEEP):
        sim.press(key)
        assert sim.frames_shown <= len(frames)
        assert np.array_equal(sim.frame, frames[sim.frames_shown - 1]), f"frame after key {i + 1} ({key!r})"
        assert sim.globals() == passes[i + 1][1], f"globals after key {i + 1} ({key!r})"
        pose = sim.pose
        for joint, (angle, (low, high)) in enumerate(zip(pose.angles, pose.limits), start=1):
            if angle in (low, high):
                limits_reached.add((joint, angle))
    assert sim.frames_shown == len(frames)
    assert limits_reached == {(1, -190), (1, 10), (2, -160), (2, 160), (3, -160), (3, 160)}


def test_the_pose_reads_the_globals(native):
    sim = sweep_simulator()
    g = sim.globals()
    pose = sim.pose
    assert pose.angles == (g["a1theta"], g["a2phi"], g["a3phi"])
    assert pose.limits == ((g["a1thetamin"], g["a1thetamax"]), (g["a2phimin"], g["a2phimax"]),
                           (g["a3phimin"], g["a3phimax"]))
    assert pose.cstat == g["cstat"] and pose.selected == sim.selected == 3
    for link, prefix in zip(pose.links, ("a1", "a2", "a3")):
        assert link.start == (g[prefix + "xb"], g[prefix + "yb"])
        assert link.end == (g[prefix + "xf"], g[prefix + "yf"])
    for i, segment in enumerate(pose.claw):
        assert segment.start == (g["cxb"][i], g["cyb"][i]) and segment.end == (g["cxf"][i], g["cyf"][i])
        assert segment.angle == g["ctheta"][i]
    assert pose.origin == (g["wasx"], g["wasy"])


def drawn(exact):
    """The pixel the program draws of an exact end: truncated toward zero.
    Where the extended value lies closer to a whole number than a float
    can tell, the float is that number and the pixel one toward zero (the
    residue that the extended format keeps)."""
    pixel = int(exact)
    return {pixel, pixel - 1 if exact > 0 else pixel + 1} if exact == pixel and exact != 0 else {pixel}


@pytest.mark.parametrize("keys, segment, exact, pixel", [
    # The start-up pose: link 1 up from (245, 230), and a finger's tip; the
    # cosine of -90 degrees is a tiny positive residue.
    ([], ("links", 0), (245.0, 105.0), (245, 105)),
    ([], ("claw", 1), (344.1421353816986, 0.8578646183013916), (344, 0)),
    # Joint 1 at -180: 230 - 1.5e-14, which truncates to 229.
    (["1"] + ["ArrowLeft"] * 45, ("links", 0), (120.0, 229.99999999999997), (120, 229)),
    # Link 3 there ends 1e-14 above 129, closer than a float tells: the
    # float says 129 and the program draws 128.
    (["1"] + ["ArrowLeft"] * 45, ("links", 2), (45.0, 129.0), (45, 128)),
])
def test_exact_ends_are_those_the_program_truncates(keys, segment, exact, pixel):
    sim = armsim.Simulator()
    sim.press(*keys)
    part = getattr(sim.pose, segment[0])[segment[1]]
    assert part.end_exact == pytest.approx(exact, abs=1e-12)
    assert part.end == pixel


def test_exact_ends_truncate_to_the_programs_pixels_over_a_sweep():
    sim = armsim.Simulator()
    for key in SWEEP:
        sim.press(key)
        for part in sim.pose.links + sim.pose.claw:
            (ex, ey), (x, y) = part.end_exact, part.end
            assert x in drawn(ex) and y in drawn(ey), (key, part, part.end_exact)


SESSIONS = {
    "sweep": lambda sim: [sim.press(key) for key in SWEEP],
    "irregular times": lambda sim: (sim.press("ArrowRight", at=0), sim.press("2", "ArrowLeft", at=0, every=0),
                                    sim.press("Space", at=1234), sim.press("Tab", "Ctrl+C", 255, 0, 72, every=7),
                                    sim.press(["ArrowRight"] * 5, every=33), sim.press("F12", at=70000)),
}


@pytest.mark.parametrize("name", SESSIONS)
def test_session_file_and_gif_are_the_native_ones(name, native, tmp_path):
    sim = armsim.Simulator()
    SESSIONS[name](sim)
    sim.press("Escape", at=sim.time + 1500)
    session = sim.session_file()
    native["run"](session, tmp_path, record=tmp_path / "native.gif", record_keys=tmp_path / "native.keys")
    assert (tmp_path / "native.keys").read_text() == session
    assert (tmp_path / "native.gif").read_bytes() == sim.gif()


def test_the_gif_of_a_session_not_ended_is_the_native_one_ended_then(native, tmp_path):
    sim = armsim.Simulator()
    sim.right(5, joint=1)
    sim.toggle_clamp()
    native["run"](sim.session_file().replace("end\n", f"{sim.time + 900} 27\nend\n"), tmp_path,
                  record=tmp_path / "native.gif")
    assert (tmp_path / "native.gif").read_bytes() == sim.gif(end=sim.time + 900)
    assert not sim.ended


# A file is named as Python names files: by a str or by a path object.
@pytest.mark.parametrize("name", [str, lambda path: path])
def test_a_played_session_gives_the_same_simulator(name, tmp_path):
    typed = sweep_simulator()
    path = tmp_path / "sweep.keys"
    path.write_text(typed.session_file())
    played = armsim.Simulator()
    played.play(name(path))
    assert played.keys == typed.keys
    assert played.globals() == typed.globals() and played.selected == typed.selected
    assert np.array_equal(played.frame, typed.frame)
    assert played.session_file() == typed.session_file()


def test_two_interleaved_simulators_give_exactly_their_frames_alone():
    drives = {
        "a": ["1"] + ["ArrowLeft"] * 30 + ["Space"] + ["ArrowRight"] * 12,
        "b": ["2", "Space"] + ["ArrowRight"] * 40 + ["3"] + ["ArrowLeft"] * 10,
    }
    alone = {}
    for name, keys in drives.items():
        sim = armsim.Simulator()
        alone[name] = []
        for key in keys:
            sim.press(key)
            alone[name].append((sim.frame, sim.rgb43(), sim.globals()))
    sims = {name: armsim.Simulator() for name in drives}
    for step in range(max(len(keys) for keys in drives.values())):
        for name, keys in drives.items():
            if step >= len(keys):
                continue
            sims[name].press(keys[step])
            frame, picture, globals_ = alone[name][step]
            assert np.array_equal(sims[name].frame, frame), (name, step)
            assert np.array_equal(sims[name].rgb43(), picture), (name, step)
            assert sims[name].globals() == globals_, (name, step)


def test_colours_and_pictures():
    sim = armsim.Simulator()
    sim.right(20, joint=2)
    frame, rgb = sim.frame, sim.rgb()
    palette = {0: (0xAA, 0xAA, 0xAA), 1: (0, 0, 0xAA), 8: (0x55, 0x55, 0x55), 9: (0x55, 0x55, 0xFF),
               14: (0xFF, 0xFF, 0x55), 15: (0xFF, 0xFF, 0xFF)}
    for index, colour in palette.items():
        assert (rgb[frame == index] == colour).all(), index
    # Twice as wide and twice as tall: every page pixel a 2 x 2 square.
    assert np.array_equal(sim.rgb43(1280, 700), rgb.repeat(2, axis=0).repeat(2, axis=1))
    # At 4:3 every page row weighs the same: the picture's mean is the page's.
    assert np.allclose(sim.rgb43().reshape(-1, 3).mean(axis=0), rgb.reshape(-1, 3).mean(axis=0), atol=0.5)
    with Image.open(io.BytesIO(sim._repr_png_())) as png:
        assert png.size == (640, 350) and png.mode == "P"
        assert np.array_equal(np.asarray(png), frame)


def test_every_array_is_a_fresh_one():
    sim = armsim.Simulator()
    first, second = sim.frame, sim.frame
    first[:] = 0
    assert second.any() and sim.frame.any()
    assert sim.rgb() is not sim.rgb() and sim.rgb43() is not sim.rgb43()


def state(sim):
    return sim.keys, sim.globals(), sim.selected, sim.frames_shown, sim.ended, sim.frame.tobytes()


@pytest.mark.parametrize("call, error, words", [
    (lambda s: s.press("Right"), ValueError, "unknown key name 'Right'"),
    (lambda s: s.press("ArrowRight", "Rigth"), ValueError, "'Rigth'"),
    (lambda s: s.press(256), ValueError, "outside 0 to 255"),
    (lambda s: s.press(0), ValueError, "scan code"),
    (lambda s: s.press(0, "ArrowRight"), ValueError, "scan code"),
    (lambda s: s.press("Escape", "1"), ValueError, "Escape"),
    (lambda s: s.press("1", at=10), ValueError, "goes back"),
    (lambda s: s.press("1", at=-5), ValueError, "0 ms or more"),
    (lambda s: s.press("1", every=-1), ValueError, "0 ms or more"),
    (lambda s: s.press("1", at=10**12), ValueError, "past the latest"),
    (lambda s: s.press("1", at=2**70), ValueError, "past the latest"),
    (lambda s: s.press("1", "2", every=2**63 - 1), ValueError, "past the latest"),
    (lambda s: s.press("1", at=1.5), TypeError, "whole number of ms"),
    (lambda s: s.press("1", every="100"), TypeError, "whole number of ms"),
    (lambda s: s.gif(end=2**64), ValueError, "past the latest"),
    (lambda s: s.press(1.5), TypeError, "a key is a name"),
    (lambda s: s.select(0), ValueError, "1, 2 or 3"),
    (lambda s: s.select(4), ValueError, "1, 2 or 3"),
    (lambda s: s.select("2"), ValueError, "1, 2 or 3"),
    (lambda s: s.right(3, joint=7), ValueError, "1, 2 or 3"),
    (lambda s: s.left(-1), ValueError, "0 or more"),
    (lambda s: s.right(10**13), ValueError, "past the latest"),
    (lambda s: s.rgb43(0, 480), ValueError, "pixels each way"),
    (lambda s: s.gif(end=-1), ValueError, "0 ms or more"),
])
def test_a_call_that_raises_changes_nothing(call, error, words):
    sim = armsim.Simulator()
    sim.right(2)
    sim.press("1", at=100000)
    before = state(sim)
    with pytest.raises(error, match=words.replace("(", r"\(")):
        call(sim)
    assert state(sim) == before


def test_an_ended_simulator_reads_no_more_keys():
    sim = armsim.Simulator()
    sim.press("ArrowLeft", "Escape")
    before = state(sim)
    for call in (lambda: sim.press("1"), sim.toggle_clamp, lambda: sim.right(1)):
        with pytest.raises(armsim.EndedError, match="ended"):
            call()
    assert state(sim) == before and sim.ended


@pytest.mark.parametrize("text, line", [
    ("armsim-session 1\n0 49\n10 50\n5 51\nend\n", 4),
    ("armsim-session 1\n0 49\n", 3),
    ("armsim-session 2\nend\n", 1),
    ("armsim-session 1\n0 256\nend\n", 2),
    ("", 1),
    (None, None),  # a folder, no plain file
])
def test_a_session_file_that_cannot_be_played_is_said_as_armsim_says_it(text, line, native, tmp_path):
    path = tmp_path / "bad.keys"
    if text is None:
        path.mkdir()
    else:
        path.write_text(text)
    sim = armsim.Simulator()
    before = state(sim)
    with pytest.raises(armsim.SessionFileError) as raised:
        sim.play(str(path))
    assert state(sim) == before
    error = raised.value
    assert isinstance(error, ValueError)
    assert error.file == str(path) and error.line == line
    status, said = native["refused"](path)
    assert status == 2 and said == f"armsim: {error}\n"
    assert str(error).endswith(f"{error.reason}; nothing was played")


def test_keys_after_an_escape_in_a_played_file_are_not_read(tmp_path):
    path = tmp_path / "escape.keys"
    path.write_text("armsim-session 1\n0 0\n0 77\n5 27\n9 0\n9 75\nend\n")
    sim = armsim.Simulator()
    sim.play(str(path))
    assert sim.ended and sim.keys == [(0, 0), (0, 77), (5, 27)]
    assert sim.pose.angles == (-90, 90, -88)


def test_key_names_are_the_session_files():
    assert armsim.KEY_NAMES["ArrowRight"] == (0, 77)
    assert armsim.KEY_NAMES["Space"] == (32,) and armsim.KEY_NAMES["Ctrl+C"] == (3,)
    assert armsim.KEY_NAMES["F11"] == (0, 133) and armsim.KEY_NAMES["a"] == (97,)
    sim = armsim.Simulator()
    for name in armsim.KEY_NAMES:
        if name != "Escape":
            sim.press(name)
    written = [line.split("  # ")[1] for line in sim.session_file().splitlines() if line[0].isdigit() and "#" in line]
    assert written == [name for name in armsim.KEY_NAMES if name != "Escape"]


@pytest.mark.parametrize("convenience, keys", [
    (lambda s: s.select(2), ["2"]),
    (lambda s: s.right(3), ["ArrowRight"] * 3),
    (lambda s: s.left(2, joint=1), ["1", "ArrowLeft", "ArrowLeft"]),
    (lambda s: s.right(0, joint=3), ["3"]),
    (lambda s: s.toggle_clamp(), ["Space"]),
])
def test_the_conveniences_are_their_keys(convenience, keys):
    for interval in (100, 0, 37):
        by_name, typed = armsim.Simulator(interval=interval), armsim.Simulator(interval=interval)
        convenience(by_name)
        typed.press(*keys)
        assert by_name.keys == typed.keys
        assert by_name.keys[-1][0] == interval * len(keys)
        assert by_name.globals() == typed.globals() and by_name.selected == typed.selected
