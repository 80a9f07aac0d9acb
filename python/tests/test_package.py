"""Versions, and the installed package finding its own copy of the library."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

import quorvex
from quorvex import _loader, _version

TREE = Path(__file__).resolve().parents[2]
BUNDLED = Path(quorvex.__file__).resolve().parent / "libquorvex.so"


READ_VERSION = ["sh", str(TREE / "tools" / "library-version")]


def test_versions():
    tree = subprocess.run(READ_VERSION, capture_output=True, text=True, check=True).stdout.strip()
    assert quorvex.library_version == tree
    for version in (quorvex.library_version, quorvex.__version__):
        parts = version.split(".")
        assert len(parts) == 3 and all(part.isdigit() for part in parts), version


@pytest.mark.skipif(not BUNDLED.exists(), reason="running against the source tree, not an installed package")
def test_the_installed_metadata_carries_the_package_version():
    from importlib.metadata import version
    assert version("quorvex") == quorvex.__version__


def test_the_dijkstra_alias_made_way_for_the_drop_in():
    assert not hasattr(quorvex, "dijkstra")
    assert quorvex.csgraph.dijkstra.__module__ == "quorvex.csgraph"
    assert quorvex.optimize.linear_sum_assignment.__module__ == "quorvex.optimize"


@pytest.mark.parametrize("lines, named", [
    (["MAJOR 1", "MINOR 0"], "PATCH"),
    (["MAJOR 1", "MINOR 0", "MINOR 2", "PATCH 0"], "MINOR"),
    (["MAJOR 1", "MINOR x", "PATCH 0"], "MINOR"),
])
def test_the_version_reader_names_the_macro_it_cannot_read(tmp_path, lines, named):
    header = tmp_path / "quorvex.h"
    header.write_text("".join(f"#define QUORVEX_VERSION_{line}\n" for line in lines))
    result = subprocess.run(READ_VERSION + [str(header)], capture_output=True, text=True)
    assert result.returncode != 0 and result.stdout == ""
    assert f"QUORVEX_VERSION_{named}" in result.stderr
    # The package's own reader, which the source tree's import uses, agrees.
    with pytest.raises(RuntimeError, match=f"QUORVEX_VERSION_{named}"):
        _version.header_version(header)


def test_the_version_reader_reads_a_header_given_to_it(tmp_path):
    header = tmp_path / "quorvex.h"
    header.write_text("#define QUORVEX_VERSION_MAJOR 12\n#define QUORVEX_VERSION_MINOR 0\n"
                      "#define QUORVEX_VERSION_PATCH 345\n")
    assert subprocess.run(READ_VERSION + [str(header)], capture_output=True, text=True,
                          check=True).stdout == "12.0.345\n"
    assert _version.header_version(header) == "12.0.345"


def run_with_this_package(script, folder):
    """The script's output in a fresh interpreter that imports the same
    package as this run, from a folder where a relative path fails."""
    environment = dict(os.environ, PYTHONPATH=str(Path(quorvex.__file__).resolve().parents[1]))
    result = subprocess.run([sys.executable, "-c", script], cwd=folder, env=environment,
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return result.stdout


def test_importing_the_package_starts_no_process(tmp_path):
    script = ("import subprocess\n"
              "def refuse(*args, **kwargs):\n"
              "    raise AssertionError('a process started at import')\n"
              "subprocess.Popen = refuse\n"
              "import quorvex\n"
              "print(quorvex.library_version)\n")
    assert run_with_this_package(script, tmp_path).strip() == quorvex.library_version


@pytest.mark.skipif(not BUNDLED.exists(), reason="running against the source tree, not an installed package")
def test_installed_package_loads_its_bundled_library_from_any_folder(tmp_path):
    assert BUNDLED.parent != TREE / "python" / "quorvex"
    environment = {k: v for k, v in os.environ.items()
                   if k not in (_loader.ENV_VARIABLE, "PYTHONPATH", "LD_LIBRARY_PATH")}
    script = ("import quorvex; "
              "print(quorvex.__file__); print(quorvex.lib().path); "
              "print(quorvex.components([[0, 1], [0, 0]])[0])")
    result = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=environment,
                            capture_output=True, text=True, check=True)
    package, library, count = result.stdout.split("\n")[:3]
    assert Path(package).resolve().parent == BUNDLED.parent
    assert Path(library).resolve() == BUNDLED
    assert count == "1"


def test_scipy_is_imported_only_by_the_calls_that_need_it(tmp_path):
    script = ("import sys, numpy as np, quorvex; "
              "quorvex.components(np.zeros((3, 3))); "
              "rows = quorvex.adaptive_neighbours(np.arange(4.0)[:, None], 1, 2); "
              "print('scipy' in sys.modules); "
              "quorvex.neighbour_graph(rows); "
              "print('scipy' in sys.modules)")
    assert run_with_this_package(script, tmp_path).split() == ["False", "True"]


def test_the_package_is_marked_typed():
    # PEP 561: without the marker, type checkers ignore the hints.
    assert (Path(quorvex.__file__).resolve().parent / "py.typed").is_file()


PUBLIC = [quorvex.components, quorvex.propagation_labels, quorvex.shortest_paths,
          quorvex.optimal_matching, quorvex.matched_agreement, quorvex.adaptive_neighbours,
          quorvex.neighbour_graph, quorvex.cluster_size_histogram,
          quorvex.csgraph.connected_components, quorvex.csgraph.dijkstra,
          quorvex.optimize.linear_sum_assignment]


@pytest.mark.parametrize("function", PUBLIC, ids=lambda f: f.__name__)
def test_public_functions_carry_hints_and_numpydoc_sections(function):
    import inspect
    signature = inspect.signature(function)
    unhinted = [name for name, p in signature.parameters.items() if p.annotation is p.empty]
    assert not unhinted and signature.return_annotation is not signature.empty
    for section in ("Parameters", "Returns", "Raises", "Notes", "Examples"):
        assert f"\n    {section}\n    {'-' * len(section)}\n" in function.__doc__, section


def test_the_star_import_gives_the_functions_and_constants_only():
    names = {}
    exec("from quorvex import *", names)
    names.pop("__builtins__")
    assert set(names) == set(quorvex.__all__)
    assert all(callable(names[name]) for name in names
               if name not in ("NO_PREDECESSOR", "library_version"))
    plumbing = {"P_double", "P_int32", "PROTOTYPES", "EXPORTS", "candidates", "load_library",
                "Library", "HungarianProblem", "ENV_VARIABLE", "LibraryNotFoundError", "lib"}
    assert not plumbing & set(quorvex.__all__)
    assert not plumbing & set(dir(quorvex))
    assert plumbing == set(quorvex.lowlevel.__all__)


def test_the_plumbing_is_reachable_from_the_package_as_before():
    for name in quorvex.lowlevel.__all__:
        assert getattr(quorvex, name) is getattr(quorvex.lowlevel, name)


@pytest.mark.parametrize("alias, function", [
    ("get_connex", "components"), ("get_opt_assign", "optimal_matching"),
    ("estim_k_rml", "adaptive_neighbours"), ("rand_hclust", "cluster_size_histogram")])
def test_the_old_names_warn_and_give_the_function(alias, function):
    with pytest.warns(DeprecationWarning, match=f"quorvex.{alias} is deprecated.*quorvex.{function}"):
        assert getattr(quorvex, alias) is getattr(quorvex, function)
    assert alias not in quorvex.__all__ and alias not in dir(quorvex)


@pytest.mark.parametrize("module, names", [
    (quorvex.csgraph, {"connected_components", "dijkstra"}),
    (quorvex.optimize, {"linear_sum_assignment"}),
])
def test_the_drop_in_modules_export_their_functions_only(module, names):
    assert names <= set(module.__all__)
    for name in module.__all__:
        assert callable(getattr(module, name)) and not name.startswith("_")
    assert not {"np", "sys", "check"} & set(module.__all__)


def test_a_joblib_context_is_read_through_joblib_s_public_function():
    joblib = pytest.importorskip("joblib")
    from quorvex import _threads
    import joblib.parallel  # noqa: F401  (a context exists only once it is imported)
    assert _threads.joblib_context() is None
    with joblib.parallel_backend("threading", n_jobs=3):
        backend, n_jobs = _threads.joblib_context()
        assert n_jobs == 3 and backend.uses_threads
    with joblib.parallel_backend("loky"):
        assert _threads.joblib_context()[1] == -1
    assert _threads.joblib_context() is None
