"""The notebook that a teacher hands out: kept with its outputs stripped,
and run headless with Debian's nbclient and ipykernel, failing on any error."""

import pathlib

import nbformat
from nbclient import NotebookClient

NOTEBOOK = pathlib.Path(__file__).parents[2] / "docs" / "forward-kinematics.ipynb"


def test_the_notebook_is_kept_without_outputs():
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    for cell in notebook.cells:
        if cell.cell_type == "code":
            assert cell.outputs == [] and cell.execution_count is None, cell.source[:60]


def test_the_notebook_runs_with_every_cell_showing_what_it_says(tmp_path):
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    NotebookClient(notebook, timeout=120, kernel_name="python3", allow_errors=False,
                   resources={"metadata": {"path": str(tmp_path)}}).execute()
    outputs = [cell.outputs for cell in notebook.cells if cell.cell_type == "code"]
    kinds = [{key for output in cell for key in output.get("data", {})} for cell in outputs]
    # The arm at start and turned show as PNG, the plots as images, the GIF as HTML.
    assert "image/png" in kinds[0] and "image/png" in kinds[1]
    assert sum("image/png" in kind for kind in kinds) >= 4
    assert "text/html" in kinds[-1] and "data:image/gif;base64,R0lGODlh" in outputs[-1][0]["data"]["text/html"]
    printed = "".join(output.get("text", "") for output in outputs[2])
    assert "joint values: (-90, 120, -90)" in printed
    checked = "".join(output.get("text", "") for output in outputs[3]).split("\n")
    by_hand, program = checked[0], checked[1]
    # By hand in double precision, the program's in single-precision sines:
    # within a hundred-thousandth of a pixel.
    for mine, theirs in zip(by_hand.split(), program.strip("()").split(",")):
        assert abs(float(mine) - float(theirs)) < 1e-4
