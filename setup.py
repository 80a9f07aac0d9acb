"""Compiles the shared library with CMake and places it inside the package.

The metadata is in pyproject.toml; this file only adds the build step, so
that an installed ``quorvex`` loads its own copy of the library from
whatever folder it is imported.
"""

import os
import shutil
import subprocess
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

ROOT = Path(__file__).resolve().parent
HEADER = ROOT / "include" / "quorvex.h"
# Next to, not inside, the CMake build folder that the README uses.
BUILD = ROOT / "build-python"


def library_version():
    """The header's version, as tools/library-version reads it for CMake."""
    return subprocess.check_output(["sh", str(ROOT / "tools" / "library-version"), str(HEADER)],
                                   text=True).strip()


class BuildWithLibrary(build_py):
    """build_py, plus libquorvex.so and the library's version in the package."""

    def run(self):
        super().run()
        package = Path(self.build_lib) / "quorvex"
        cmake_dir = Path(self.get_finalized_command("build").build_temp) / "cmake"
        library = self.compile_library(cmake_dir)
        shutil.copyfile(library, package / "libquorvex.so")
        (package / "_built.py").write_text(
            '"""Written by the package build from the header it compiled."""\n\n'
            f'LIBRARY_VERSION = "{library_version()}"\n')

    def compile_library(self, cmake_dir):
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 1, 4))
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(cmake_dir), "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_TESTING=OFF", "-DQUORVEX_BUILD_BENCH=OFF", "-DQUORVEX_BUILD_EXAMPLES=OFF"])
        subprocess.check_call(["cmake", "--build", str(cmake_dir), "--target", "quorvex",
                               "-j", jobs])
        # The versioned file itself, not the symlinks beside it.
        return (cmake_dir / "libquorvex.so").resolve()


class BinaryDistribution(Distribution):
    """The wheel holds a compiled library, so it is tagged for this platform."""

    def has_ext_modules(self):
        return True


BUILD.mkdir(exist_ok=True)
setup(
    cmdclass={"build_py": BuildWithLibrary},
    distclass=BinaryDistribution,
    options={"build": {"build_base": str(BUILD)}, "egg_info": {"egg_base": str(BUILD)}},
)
