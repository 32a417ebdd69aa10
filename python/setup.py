# Installs the pure-Python package; with VANTOREL_LIBRARY set at install time, a copy of that
# shared library goes into the package, where the package looks for it first, and the wheel is
# tagged for the platform of that library. Everything the build makes goes to a temporary
# directory, so that installing leaves the source tree as it was.
import atexit
import os
import shutil
import sys
import sysconfig
import tempfile
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

LIBRARY = os.environ.get("VANTOREL_LIBRARY")
LIBRARY_NAMES = ("vantorel.dll",) if sys.platform == "win32" else ("libvantorel_python.so", "libvantorel.so")


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        package = Path(self.build_lib) / "vantorel"
        for name in LIBRARY_NAMES:
            (package / name).unlink(missing_ok=True)  # no stale copy from an earlier build
        if LIBRARY:
            shutil.copy(LIBRARY, package / Path(LIBRARY).name)


class PlatformWheel(bdist_wheel):
    """A wheel that carries a shared library is for that library's platform only; the Python
    code itself uses no interpreter ABI."""

    def finalize_options(self):
        super().finalize_options()
        self.root_is_pure = not LIBRARY

    def get_tag(self):
        python, abi, platform = super().get_tag()
        if LIBRARY:
            python, abi = "py3", "none"
            platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
        return python, abi, platform


scratch = tempfile.mkdtemp(prefix="vantorel-build-")
atexit.register(shutil.rmtree, scratch, True)
setup(
    cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": PlatformWheel},
    options={"build": {"build_base": os.path.join(scratch, "build")}, "egg_info": {"egg_base": scratch}},
)
