"""What the module's tests share: the native armsim and the program's trace
(program_trace.cpp), each run on a session file the module wrote, and the
frames they record read back as colour indices."""

import os
import pathlib
import subprocess

import numpy as np
import pytest
from PIL import Image

ARMSIM = os.environ.get("ARMSIM_BINARY", "")
TRACE = os.environ.get("ARMSIM_TRACE", "")


def run_native(session_text, folder, record=None, record_keys=None, program=None):
    """Plays the session in the native armsim, headless, as fast as it goes;
    `record` and `record_keys` name what it records. Returns its stdout."""
    folder = pathlib.Path(folder)
    keys = folder / "played.keys"
    keys.write_text(session_text)
    env = {k: v for k, v in os.environ.items() if not k.startswith("ARMSIM_")}
    env.update(ARMSIM_VIDEO="headless", ARMSIM_PLAY=str(keys))
    if record is not None:
        env["ARMSIM_RECORD"] = str(record)
    if record_keys is not None:
        env["ARMSIM_RECORD_KEYS"] = str(record_keys)
    done = subprocess.run([program or ARMSIM], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120, cwd=folder)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout.decode()


def native_frames(session_text, folder):
    """Every frame the native armsim shows for the session, as (350, 640)
    colour indices, the first at start-up first."""
    record = pathlib.Path(folder) / "frames"
    run_native(session_text, folder, record=record)
    frames = []
    for line in (record / "frames.tsv").read_text().splitlines():
        number = line.split("\t")[0]
        with Image.open(record / f"frame-{number}.png") as image:
            assert image.mode == "P"
            frames.append(np.asarray(image))
    return frames


def traced_globals(session_text, folder):
    """The program's globals before each pass's key, from program_trace:
    a list of (code, {name: value or tuple}) for the codes that start a pass."""
    lines = run_native(session_text, folder, program=TRACE).splitlines()
    passes = []
    scan_code_next = False
    for line in lines:
        code, *fields = line.split(" ")
        code = int(code)
        if scan_code_next:
            scan_code_next = False
            continue
        scan_code_next = code == 0
        values = {}
        for field in fields:
            name, value = field.split("=")
            values[name] = tuple(int(v) for v in value.split(",")) if "," in value else int(value)
        passes.append((code, values))
    return passes


def refused(path):
    """What the native armsim says of a session file it cannot play: its
    status and standard error."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("ARMSIM_")}
    env.update(ARMSIM_VIDEO="headless", ARMSIM_PLAY=str(path))
    done = subprocess.run([ARMSIM], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return done.returncode, done.stderr.decode()


@pytest.fixture
def native():
    if not ARMSIM or not TRACE:
        pytest.fail("ARMSIM_BINARY and ARMSIM_TRACE name the native armsim and program_trace (CTest sets them)")
    return {"frames": native_frames, "globals": traced_globals, "run": run_native, "refused": refused}
