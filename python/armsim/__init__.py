"""armsim from Python: the program's own simulator, its pose and its frames.

    import armsim
    sim = armsim.Simulator()
    sim.right(10, joint=2)
    sim            # in a notebook: the screen as armsim shows it

Everything comes from the program's own code (its key dispatch, its
kinematics, its drawing) on the headless screen; docs/python.md is the
reference.
"""

from armsim._armsim import (
    FRAME_SHAPE,
    KEY_NAMES,
    EndedError,
    Pose,
    Segment,
    SessionFileError,
    Simulator,
)

__all__ = [
    "FRAME_SHAPE",
    "KEY_NAMES",
    "EndedError",
    "Pose",
    "Segment",
    "SessionFileError",
    "Simulator",
]

from armsim.env import ReachEnv, ReachVectorEnv  # noqa: E402

__all__ += ["ReachEnv", "ReachVectorEnv"]
