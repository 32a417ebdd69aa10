# The ctypes records have the sizes and field offsets that a C compiler gives the header's.
import ctypes
import shutil
import subprocess
from pathlib import Path

import pytest

from vantorel import _lib

HEADER_DIR = Path(__file__).resolve().parents[2] / "include"
RECORDS = [
    _lib.ComplexFloat,
    _lib.FirTapState,
    _lib.FirDelayState,
    _lib.IirTapState,
    _lib.IirDelayState,
    _lib.IirState,
]


def c_layout(tmp_path, compiler):
    lines = ['#include <stdio.h>', '#include <stddef.h>', '#include "vantorel.h"', "int main(void) {"]
    for record in RECORDS:
        name = record.__name__
        lines.append(f'    printf("{name} size %zu\\n", sizeof({name}));')
        for field, _ in record._fields_:
            lines.append(f'    printf("{name} {field} %zu\\n", offsetof({name}, {field}));')
    lines += ["    return 0;", "}"]
    source = tmp_path / "layout.c"
    source.write_text("\n".join(lines) + "\n")
    program = tmp_path / "layout"
    bits = "-m64" if ctypes.sizeof(ctypes.c_void_p) == 8 else "-m32"
    subprocess.run([compiler, bits, "-I", str(HEADER_DIR), str(source), "-o", str(program)], check=True)
    return subprocess.run([str(program)], capture_output=True, text=True, check=True).stdout.splitlines()


def test_records_match_the_header(tmp_path):
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None or not (HEADER_DIR / "vantorel.h").is_file():
        pytest.skip("needs a C compiler and the source tree's header")
    expected = []
    for record in RECORDS:
        name = record.__name__
        expected.append(f"{name} size {ctypes.sizeof(record)}")
        expected += [f"{name} {field} {getattr(record, field).offset}" for field, _ in record._fields_]
    assert c_layout(tmp_path, compiler) == expected
