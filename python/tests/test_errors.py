# Bad arguments raise ValueError or TypeError in Python and never reach the library, whose own
# checks would end the process; the library is found where the environment says.
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import vantorel

F32 = np.zeros(8, np.float32)
BAD_CALLS = [
    (lambda: vantorel.rfft(np.zeros(12)), ValueError, "power of two"),
    (lambda: vantorel.rfft([]), ValueError, "power of two"),
    (lambda: vantorel.rfft(np.zeros(8, complex)), TypeError, "real signal"),
    (lambda: vantorel.rfft(np.zeros(1000)), ValueError, "nearest sizes are 512 and 1024"),
    (lambda: vantorel.rfft(F32, n=2**30), ValueError, "above the largest size"),
    (lambda: vantorel.rfft(F32, norm="unit"), ValueError, "norm"),
    (lambda: vantorel.rfft(np.zeros((4, 4)), axis=2), ValueError, "axis 2 is out of range"),
    (lambda: vantorel.rfft(np.float32(1)), ValueError, "at least one dimension"),
    (lambda: vantorel.irfft(np.zeros(1, np.complex64)), ValueError, "give n"),
    (lambda: vantorel.irfft(np.zeros(5, np.complex64), 6), ValueError, "power of two"),
    (lambda: vantorel.irfft(np.zeros(5, np.complex64), 24), ValueError, "nearest sizes are 16 and 32"),
    (lambda: vantorel.irfft(np.zeros(5, np.complex64), 8.0), TypeError, "integer"),
    (lambda: vantorel.irfft(["a"] * 5, 8), TypeError, "dtype"),
    (lambda: vantorel.IirFilter([1], [0, 1]), ValueError, r"a\[0\]"),
    (lambda: vantorel.IirFilter([1], [np.nan]), ValueError, r"a\[0\]"),
    (lambda: vantorel.IirFilter([1], [1e-50]), ValueError, "float32"),
    (lambda: vantorel.IirFilter([], [1]), ValueError, "at least one"),
    (lambda: vantorel.IirFilter([1j], [1]), TypeError, "real numbers"),
    (lambda: vantorel.BiquadFilter(np.ones((2, 5))), ValueError, "shape"),
    (lambda: vantorel.BiquadFilter(np.ones((0, 6))), ValueError, "sections >= 1"),
    (
        lambda: vantorel.BiquadFilter([[1, 0, 0, 1, 0, 0], [np.nan, 1, 0, 1, 0, 0]]),
        ValueError,
        "section 1: b0",
    ),
    (
        lambda: vantorel.sosfilt([[1, 0, 0, 1, 0, 0], [0, 0, 0, 1, 0, 0]], F32),
        ValueError,
        "section 1: the numerator b0 b1 b2 is all zero",
    ),
    (
        lambda: vantorel.sosfilt([[0, 1, 0, 1, 0, 0]], F32, zi=np.zeros((1, 2))),
        ValueError,
        "zi is not available",
    ),
    (lambda: vantorel.sosfilt([[1, 0, 0, 1, 0, 0]], F32, zi=np.zeros((1, 3))), ValueError, r"shape \(1, 2\)"),
    (
        lambda: vantorel.sosfilt([[1, 0, 0, 1, 0, 0]], np.zeros((3, 8)), zi=np.zeros((1, 2, 2))),
        ValueError,
        r"\(1, 3, 2\)",
    ),
    (
        lambda: vantorel.lfilter([1, 1], [1], np.zeros((3, 8)), axis=0, zi=np.zeros((3, 1))),
        ValueError,
        r"\(1, 8\)",
    ),
    (lambda: vantorel.BiquadFilter([[1, 0.5, 0.5, 1, 0.5, 0.5]], zi=[[1.0, 2.0]]), ValueError, "cancel"),
    (
        lambda: vantorel.BiquadFilter([[1, 0, 0, 1, 0, 0]], channels=0),
        ValueError,
        "channels must be positive",
    ),
    (
        lambda: vantorel.BiquadFilter([[1, 0, 0, 1, 0, 0]], channels=3).filter(np.zeros((2, 5))),
        ValueError,
        r"channels \(3,\)",
    ),
    (lambda: vantorel.BiquadFilter([[1, 0, 0, np.nan, 0, 0]]), ValueError, "section 0: a0"),
    (lambda: vantorel.IirFilter([1, 2], [1, 0.5]).filter(np.zeros((2, 2))), ValueError, r"channels \(\)"),
    (lambda: vantorel.IirFilter([1, 2], [1, 0.5]).filter(["x"]), TypeError, "dtype"),
    (lambda: setattr(vantorel.IirFilter([1, 2], [1, 0.5]), "state", [1, 2]), ValueError, "1 values"),
    (lambda: vantorel.FirFilter([]), ValueError, "at least one"),
    (lambda: vantorel.FirFilter([1], up=0), ValueError, "up must be at least 1"),
    (lambda: vantorel.FirFilter([1], down=-2), ValueError, "down must be at least 1"),
    (lambda: vantorel.FirFilter([1], up=3, up_phase=3), ValueError, "up_phase"),
    (lambda: vantorel.FirFilter([1], down=2, down_phase=-1), ValueError, "down_phase"),
    (lambda: vantorel.FirFilter([1], up=1.5), TypeError, "integer"),
    (lambda: vantorel.FirFilter([1j]), TypeError, "real numbers"),
    (lambda: vantorel.FirFilter([1]).filter(np.ones(3, complex)), TypeError, "real numbers"),
    (lambda: vantorel.FirFilter([1], channels=2).filter(np.ones(3)), ValueError, r"channels \(2,\)"),
    (lambda: setattr(vantorel.FirFilter([1, 2, 3]), "state", np.zeros(2)), ValueError, r"shape \(3,\)"),
    (lambda: setattr(vantorel.FirFilter([1, 2, 3]), "taps", np.zeros(2)), ValueError, "3 coefficients"),
    (lambda: vantorel.upfirdn([], F32), ValueError, "at least one"),
    (lambda: vantorel.upfirdn([1], F32, up=0), ValueError, "up must be at least 1"),
    (lambda: vantorel.resample_poly(F32, 3, 2, window="triangle"), ValueError, "window must be"),
    (lambda: vantorel.resample_poly(F32, 0, 2), ValueError, "at least 1"),
    (lambda: vantorel.upsample(F32, 0), ValueError, "at least 1"),
    (lambda: vantorel.upsample(F32, 3, 3), ValueError, "phase"),
    (lambda: vantorel.upsample(F32, 2**30), ValueError, "2\\*\\*31"),
    (lambda: vantorel.downsample(F32, 2, -1), ValueError, "phase"),
    (lambda: vantorel.downsample(F32, 2.0), TypeError, "integer"),
    (lambda: vantorel.threshold(F32, 1, "equal"), ValueError, "relop"),
    (lambda: vantorel.threshold(F32, 1j), TypeError, "real number"),
    (lambda: vantorel.scale(F32, [1, 2]), TypeError, "real number"),
    (lambda: vantorel.sqrt([1, 4, -9]), ValueError, "element 2"),
    (lambda: vantorel.sqrt([-0.0]), ValueError, "sign bit"),
    (lambda: vantorel.sqrt(np.array([0xFFC00000], np.uint32).view(np.float32)), ValueError, "sign bit"),
    (lambda: vantorel.abs(F32, out=np.zeros(8)), TypeError, "float32"),
    (lambda: vantorel.log(F32, out=np.zeros(7, np.float32)), ValueError, "shape"),
    (lambda: vantorel.log(F32, out=list(F32)), TypeError, "numpy array"),
    (lambda: vantorel.polar_to_cart(F32, F32[:7]), ValueError, "same shape"),
]


@pytest.mark.parametrize("call, error, message", BAD_CALLS)
def test_bad_call_raises_and_the_library_still_works(call, error, message):
    with pytest.raises(error, match=message):
        call()
    assert vantorel.abs([-2.0]).tolist() == [2.0]


def test_state_of_a_filter_survives_a_refused_block():
    f = vantorel.FirFilter([1, 1], down=2)
    f.filter([1, 2, 3])
    with pytest.raises(ValueError):
        f.filter(np.zeros((2, 2)))
    assert f.filter([4]).tolist() == [5]  # x[2] + x[1]: the 3 kept over, the 2 from the history


@pytest.mark.parametrize(
    "call",
    [
        lambda out: vantorel.sqrt([1, 2, -3], out=out),
        lambda out: vantorel.threshold([1, 2, 3], 1j, out=out),
        lambda out: vantorel.scale([1, 2, 3], "2", out=out),
    ],
    ids=["sqrt", "threshold", "scale"],
)
def test_refused_call_leaves_out_untouched(call):
    out = np.full(3, 7, np.float32)
    with pytest.raises((ValueError, TypeError)):
        call(out)
    assert out.tolist() == [7, 7, 7]


def run_python(code, **env):
    """Runs code in a new interpreter that imports this same package."""
    environment = dict(os.environ, **env)
    environment["PYTHONPATH"] = str(Path(vantorel.__file__).parents[1])
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=environment)


def test_interpreter_carries_on_after_refused_arguments():
    guarded = run_python(
        "import vantorel\n"
        "try:\n"
        "    vantorel.abs([])\n"
        "    vantorel.upsample([1.0], 0)\n"
        "except ValueError as e:\n"
        "    print('refused:', e)\n"
        "print('alive', vantorel.abs([-1.0]))\n"
    )
    assert guarded.returncode == 0, guarded.stderr
    assert "refused: factor must be at least 1" in guarded.stdout and "alive [1.]" in guarded.stdout


def test_library_named_by_the_environment():
    path = vantorel.library_path
    found = run_python("import vantorel; print(vantorel.library_path)", VANTOREL_LIBRARY=path)
    assert found.returncode == 0 and found.stdout.strip() == path
    missing = run_python("import vantorel", VANTOREL_LIBRARY="/nonexistent/libvantorel.so")
    assert missing.returncode != 0 and "OSError: VANTOREL_LIBRARY names" in missing.stderr


def test_copy_next_to_the_package_comes_next():
    bundled = Path(vantorel.__file__).with_name(Path(vantorel.library_path).name)
    if not bundled.is_file():
        pytest.skip("this installation holds no copy of the library")
    environment = {k: v for k, v in os.environ.items() if k != "VANTOREL_LIBRARY"}
    environment["PYTHONPATH"] = str(Path(vantorel.__file__).parents[1])
    found = subprocess.run(
        [sys.executable, "-c", "import vantorel; print(vantorel.library_path)"],
        capture_output=True,
        text=True,
        env=environment,
    )
    assert found.returncode == 0 and found.stdout.strip() == str(bundled)
