"""Finding the library, the typed raw handle and the record layout."""

import ctypes
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import quorvex
from quorvex import _abi, _loader


def test_environment_variable_names_the_file(tmp_path, monkeypatch):
    copy = tmp_path / "libquorvex-copy.so"
    shutil.copy(quorvex.lib().path, copy)
    monkeypatch.setenv("QUORVEX_LIBRARY", str(copy))
    assert quorvex.load_library().path == str(copy)


@pytest.mark.skipif(not _loader._BUILD_TREE_LIBRARY.exists(), reason="no build in build/")
def test_build_tree_comes_after_the_environment_variable(tmp_path, monkeypatch):
    monkeypatch.setenv("QUORVEX_LIBRARY", str(tmp_path / "absent.so"))
    monkeypatch.setattr(_loader, "_BUNDLED_LIBRARY", tmp_path / "quorvex" / "libquorvex.so")
    loaded = quorvex.load_library()
    assert loaded.path == str(_loader._BUILD_TREE_LIBRARY)


def test_the_bundled_copy_comes_before_the_build_tree(tmp_path, monkeypatch):
    bundled = tmp_path / "libquorvex.so"
    shutil.copy(quorvex.lib().path, bundled)
    monkeypatch.delenv("QUORVEX_LIBRARY", raising=False)
    monkeypatch.setattr(_loader, "_BUNDLED_LIBRARY", bundled)
    assert quorvex.load_library().path == str(bundled)


def test_error_lists_every_place_tried(tmp_path, monkeypatch):
    monkeypatch.setenv("QUORVEX_LIBRARY", str(tmp_path / "absent.so"))
    monkeypatch.setattr(_loader, "_BUNDLED_LIBRARY", tmp_path / "quorvex" / "libquorvex.so")
    monkeypatch.setattr(_loader, "_BUILD_TREE_LIBRARY", tmp_path / "build" / "libquorvex.so")
    monkeypatch.setattr(_loader.ctypes.util, "find_library", lambda name: None)
    monkeypatch.setattr(_loader, "_SYSTEM_NAME", "libquorvex-absent.so.1")
    with pytest.raises(quorvex.LibraryNotFoundError) as caught:
        quorvex.load_library()
    message = str(caught.value)
    assert str(tmp_path / "absent.so") in message
    assert str(tmp_path / "quorvex" / "libquorvex.so") in message
    assert str(tmp_path / "build" / "libquorvex.so") in message
    assert "find_library" in message
    assert "libquorvex-absent.so.1" in message
    assert "QUORVEX_LIBRARY" in message


def test_a_file_that_is_no_library_is_reported(tmp_path, monkeypatch):
    bogus = tmp_path / "libquorvex.so"
    bogus.write_text("not a library")
    monkeypatch.setenv("QUORVEX_LIBRARY", str(bogus))
    monkeypatch.setattr(_loader, "_BUNDLED_LIBRARY", tmp_path / "none.so")
    monkeypatch.setattr(_loader, "_BUILD_TREE_LIBRARY", tmp_path / "none.so")
    monkeypatch.setattr(_loader.ctypes.util, "find_library", lambda name: None)
    monkeypatch.setattr(_loader, "_SYSTEM_NAME", "libquorvex-absent.so.1")
    with pytest.raises(quorvex.LibraryNotFoundError, match="not a library|invalid ELF|file too short"):
        quorvex.load_library()


def test_every_export_present_carries_the_header_prototype(raw):
    for name in raw.exports:
        function = getattr(raw, name)
        restype, argtypes = _abi.PROTOTYPES[name]
        assert function.restype is restype, name
        assert tuple(function.argtypes) == argtypes, name


def test_the_declared_exports_are_those_of_the_export_list():
    listed = pathlib.Path(__file__).resolve().parents[2] / "src" / "exports.txt"
    names = {line.split()[0] for line in listed.read_text().splitlines() if line.strip() and not line.startswith("#")}
    assert set(quorvex.EXPORTS) == names


def test_a_missing_export_is_named_not_fatal(raw):
    with pytest.raises(AttributeError, match="not one of the quorvex exports"):
        raw.getConnexx
    for name in raw.missing:
        with pytest.raises(AttributeError, match=name):
            getattr(raw, name)


def test_a_test_needing_a_missing_export_fails_naming_it(tmp_path):
    # A skip would let a library that lost an export pass the suite.
    shutil.copy(pathlib.Path(__file__).with_name("conftest.py"), tmp_path)
    (tmp_path / "test_needs.py").write_text(
        "from conftest import requires\n\n\n"
        "@requires('checkZero', 'getConnexx')\n"
        "def test_lost():\n    pass\n\n\n"
        "@requires('checkZero')\n"
        "def test_present():\n    pass\n")
    # the same package as this run's, from a folder where a relative path fails
    environment = dict(os.environ, PYTHONPATH=str(pathlib.Path(quorvex.__file__).resolve().parents[1]))
    result = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "."],
                            cwd=tmp_path, env=environment, capture_output=True, text=True)
    assert result.returncode == 1, result.stdout
    assert "lacks getConnexx, which this test needs" in result.stdout
    assert "1 passed, 1 error" in result.stdout


def test_raw_is_the_shared_handle():
    assert quorvex.raw is quorvex.lib()


@pytest.mark.parametrize("values, n, expected", [
    ([0, 4, 0], 3, 0), ([5, 0, 7, 0], 4, 1), ([5, 6, 0, 0], 4, 2), ([5, 6, 7], 3, 0), ([9], 0, 0)])
def test_check_zero_through_the_raw_handle(raw, values, n, expected):
    import numpy as np
    v = np.array(values, dtype=np.int32)
    assert raw.checkZero(v.ctypes.data_as(quorvex.P_int32), n) == expected


HEADER = pathlib.Path(__file__).resolve().parents[2] / "include" / "quorvex.h"
C_TYPES = {"int32_t": ctypes.c_int32, "double": ctypes.c_double}


def header_record(name):
    """The fields of the header's ``typedef struct name {...} name;`` as a
    ctypes _fields_ list, each C type mapped to its ctypes type."""
    import re
    body = re.search(rf"typedef struct {name} \{{(.*?)\}} {name};", HEADER.read_text(), re.S)
    assert body, f"no typedef struct {name} in {HEADER}"
    fields = []
    for declaration in re.sub(r"/\*.*?\*/", "", body.group(1), flags=re.S).split(";"):
        if not declaration.strip():
            continue
        found = re.fullmatch(r"\s*(\w+)\s*(\**)\s*(\w+)\s*", declaration)
        assert found, f"cannot read the field {declaration.strip()!r} of {name}"
        base, stars, field = found.groups()
        kind = C_TYPES[base]
        for _ in stars:
            kind = ctypes.POINTER(kind)
        fields.append((field, kind))
    return fields


def test_hungarian_record_has_the_header_layout():
    declared = header_record("HungarianProblem")
    assert quorvex.HungarianProblem._fields_ == declared

    class FromHeader(ctypes.Structure):
        _fields_ = declared

    # ctypes lays a Structure out as the platform's C compiler does.
    assert ctypes.sizeof(quorvex.HungarianProblem) == ctypes.sizeof(FromHeader)
    for field, _ in declared:
        assert getattr(quorvex.HungarianProblem, field).offset == getattr(FromHeader, field).offset


def test_the_library_provides_every_export(raw):
    assert raw.missing == ()
    assert raw.exports == quorvex.EXPORTS
