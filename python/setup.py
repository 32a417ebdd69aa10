# Installs the pure-Python package; with VANTOREL_LIBRARY set at install time, a copy of that
# shared library goes into the package, where the package looks for it first.
import os
import shutil
import sys
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        library = os.environ.get("VANTOREL_LIBRARY")
        name = "vantorel.dll" if sys.platform == "win32" else "libvantorel.so"
        copy = Path(self.build_lib) / "vantorel" / name
        if library:
            shutil.copy(library, copy)
        else:
            copy.unlink(missing_ok=True)  # no stale copy from an earlier build


setup(cmdclass={"build_py": BuildWithLibrary})
