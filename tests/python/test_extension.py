"""What the extension needs of the system: it shows its frames on the
headless screen alone, so neither it nor the libraries it loads bring in a
window's or a terminal's library, which its package would then depend on."""

import pathlib
import subprocess
import sys

import pytest

import armsim

# The window's libraries (SDL2, X11) and the terminal's (libchafa, and the
# GLib under it), by the start of their file names.
SCREEN_LIBRARIES = ["libSDL2", "libX11", "libchafa", "libglib"]


def needed(path):
    """The libraries the file names in its dynamic section (DT_NEEDED)."""
    dynamic = subprocess.run(["readelf", "-d", str(path)], capture_output=True, text=True, check=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]


def test_the_extension_needs_libpng_and_no_screens_library():
    names = needed(armsim._armsim.__file__)
    # It does need libraries: libpng for its PNG pictures, the C++ runtime.
    assert "libpng16.so.16" in names and "libstdc++.so.6" in names, names
    assert [name for name in names if name.startswith(tuple(SCREEN_LIBRARIES))] == []


@pytest.mark.parametrize("library", SCREEN_LIBRARIES)
def test_a_process_with_a_simulator_has_loaded_no_screens_library(library):
    # In a process of its own, so that nothing another test imported counts;
    # what is loaded is what the dynamic loader found for the extension and
    # for everything it needs in turn.
    script = ("import armsim; sim = armsim.Simulator(); sim.right(1); sim.frame; "
              "print(open('/proc/self/maps').read())")
    maps = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout
    loaded = {pathlib.Path(line.split()[-1]).name for line in maps.splitlines() if ".so" in line}
    assert any(name.startswith("libpng16") for name in loaded), loaded
    assert [name for name in loaded if name.startswith(library)] == []
