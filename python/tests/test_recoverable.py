# Nothing ends the interpreter: the package's own library build reports a failed check or a
# failed allocation back to Python, where it becomes ValueError or MemoryError with the
# library's message, and the library goes on working. Allocation failures are made real with
# an address-space limit (ulimit -v) in a child interpreter.
import ctypes
import os
import subprocess
import sys
from pathlib import Path

import pytest

import vantorel
from vantorel import _lib

pytestmark = pytest.mark.skipif(not vantorel.recoverable, reason="the loaded library has no error controls")
PLAIN_LIBRARY = Path(__file__).resolve().parents[2] / "build" / "linux" / "bin" / "libvantorel.so"


def run_limited(code, kilobytes=None, **env):
    """Runs code in a new interpreter of this package, under `ulimit -v kilobytes`."""
    environment = dict(os.environ, PYTHONPATH=str(Path(vantorel.__file__).parents[1]), **env)
    command = f'exec "{sys.executable}" -c "$0"'
    if kilobytes:
        command = f"ulimit -v {kilobytes}; " + command
    return subprocess.run(["bash", "-c", command, code], capture_output=True, text=True, env=environment)


def test_a_check_of_the_library_becomes_valueerror_with_its_message():
    n, phase = ctypes.c_int32(), ctypes.c_int32(0)
    x = (ctypes.c_float * 1)(7.0)
    with pytest.raises(ValueError, match=r"zelsUpSample: Invalid factor value"):
        with _lib.failures("up-sampling"):
            _lib.lib.zelsUpSample(x, 1, x, ctypes.byref(n), 0, ctypes.byref(phase))
    assert x[0] == 7.0  # nothing written
    assert vantorel.upsample([1.0, 2.0], 2)[0].tolist() == [1, 0, 2, 0]


def test_the_plain_shared_library_would_end_the_process():
    if not PLAIN_LIBRARY.is_file():
        pytest.skip(f"{PLAIN_LIBRARY} is not built")
    direct = run_limited(
        "import ctypes, vantorel, vantorel._lib as L\n"
        "assert not vantorel.recoverable\n"
        "n = ctypes.c_int32(); p = ctypes.c_int32(0)\n"
        "x = (ctypes.c_float * 1)()\n"
        "L.lib.zelsUpSample(x, 1, x, ctypes.byref(n), 0, ctypes.byref(p))\n"
        "print('alive')\n",
        VANTOREL_LIBRARY=str(PLAIN_LIBRARY),
    )
    assert direct.returncode == 1 and direct.stdout == ""


def test_fft_tables_beyond_the_address_space_raise_memoryerror():
    # 2**28 samples: 1 GiB in, 1 GiB out, and about 0.9 GiB of tables that do not fit in 2.5 GiB.
    result = run_limited(
        "import numpy as np, vantorel\n"
        "try:\n"
        "    vantorel.rfft(np.zeros(2**28, np.float32))\n"
        "except MemoryError as e:\n"
        "    print('MemoryError:', e)\n"
        "x = np.arange(16, dtype=np.float32)\n"
        "assert np.allclose(vantorel.irfft(vantorel.rfft(x)), x, atol=1e-5)\n"
        "print('alive')\n",
        kilobytes=2_621_440,
    )
    assert result.returncode == 0, result.stderr
    assert (
        "MemoryError: making the tables of 2**28 points failed in the library: zelsRealFft: No working Twd memory"
        in result.stdout
    )
    assert result.stdout.endswith("alive\n")


def test_a_complex_filter_object_beyond_the_address_space_raises_memoryerror():
    # The filter's own arrays fit; then only 100 MiB more may be mapped, less than the 256 MiB
    # that the library's complex filter object of order 2**24 allocates.
    result = run_limited(
        "import resource, numpy as np, vantorel\n"
        "f = vantorel.IirFilter(np.full(2**24 + 1, 0.5, np.float32), [1.0])\n"
        "size = int(open('/proc/self/status').read().split('VmSize:')[1].split()[0]) * 1024\n"
        "resource.setrlimit(resource.RLIMIT_AS, (size + 100 * 2**20, resource.RLIM_INFINITY))\n"
        "try:\n"
        "    f.filter(np.ones(4, np.complex64))\n"
        "except MemoryError as e:\n"
        "    print('MemoryError:', e)\n"
        "print(f.filter(np.ones(3)), f.is_complex)\n"
    )
    assert result.returncode == 0, result.stderr
    assert (
        "MemoryError: setting up a complex filter failed in the library: "
        "zelcsIirInit: insufficiency of memory for IIR filter state" in result.stdout
    )
    assert result.stdout.endswith("[0.5 1.  1.5] False\n")
