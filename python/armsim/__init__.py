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


class Animation:
    """A GIF that shows itself in a notebook, at 4:3 as armsim's screen was
    seen: `data` is the GIF's bytes, `save(path)` writes them."""

    def __init__(self, data):
        self.data = bytes(data)

    def save(self, path):
        with open(path, "wb") as file:
            file.write(self.data)

    def _repr_html_(self):
        import base64
        encoded = base64.b64encode(self.data).decode("ascii")
        return (f'<img src="data:image/gif;base64,{encoded}" width="640" height="480" '
                f'style="image-rendering: pixelated" alt="armsim session">')


def _animation(self, end=None):
    """The session so far as an Animation: the GIF that gif(end) makes."""
    return Animation(self.gif(end))


Simulator.animation = _animation
__all__ += ["Animation"]
