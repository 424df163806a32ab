"""The environments' spaces: Gymnasium's own where gymnasium can be
imported, else these two, which describe the same shapes plainly with the
part of Gymnasium's space interface that armsim's environments use
(`shape`, `dtype`, `contains`, `sample`, `seed`, and `n` or `low`/`high`)."""

import numpy as np

try:
    import gymnasium
except ImportError:
    gymnasium = None


class Discrete:
    """The whole numbers 0 to n - 1."""

    def __init__(self, n, seed=None):
        self.n = int(n)
        self.shape = ()
        self.dtype = np.dtype(np.int64)
        self._rng = np.random.default_rng(seed)

    def seed(self, seed=None):
        self._rng = np.random.default_rng(seed)
        return [seed]

    def sample(self):
        return np.int64(self._rng.integers(self.n))

    def contains(self, x):
        if isinstance(x, (bool, np.bool_)):
            return False
        if isinstance(x, (int, np.integer)) or (isinstance(x, np.ndarray) and x.shape == () and x.dtype.kind in "iu"):
            return 0 <= int(x) < self.n
        return False

    __contains__ = contains

    def __repr__(self):
        return f"Discrete({self.n})"


class Box:
    """Arrays of `shape` whose every element lies from `low` to `high`."""

    def __init__(self, low, high, shape=None, dtype=np.float32, seed=None):
        self.dtype = np.dtype(dtype)
        self.low = np.asarray(low, dtype=self.dtype)
        self.high = np.asarray(high, dtype=self.dtype)
        self.shape = tuple(shape) if shape is not None else self.low.shape
        self._rng = np.random.default_rng(seed)

    def seed(self, seed=None):
        self._rng = np.random.default_rng(seed)
        return [seed]

    def sample(self):
        return self._rng.uniform(self.low, self.high, self.shape).astype(self.dtype)

    def contains(self, x):
        x = np.asarray(x)
        return (x.shape == self.shape and np.can_cast(x.dtype, self.dtype)
                and bool(np.all(x >= self.low)) and bool(np.all(x <= self.high)))

    __contains__ = contains

    def __repr__(self):
        return f"Box({self.low.min()}, {self.high.max()}, {self.shape}, {self.dtype})"


def discrete(n):
    return gymnasium.spaces.Discrete(n) if gymnasium is not None else Discrete(n)


def box(low, high, shape, dtype):
    if gymnasium is not None:
        return gymnasium.spaces.Box(np.asarray(low, dtype), np.asarray(high, dtype), shape, dtype)
    return Box(low, high, shape, dtype)
