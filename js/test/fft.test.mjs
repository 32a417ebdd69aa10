import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bits, randomFloats, relativeError, v } from './load.mjs';

// The DFT of a real signal, bins 0..N/2 in the CCS layout, summed in double.
function naiveRealDft(x) {
  const n = x.length;
  const out = new Float64Array(n + 2);
  for (let k = 0; k <= n / 2; ++k) {
    let re = 0;
    let im = 0;
    for (let j = 0; j < n; ++j) {
      const angle = (-2 * Math.PI * ((j * k) % n)) / n;
      re += x[j] * Math.cos(angle);
      im += x[j] * Math.sin(angle);
    }
    out[2 * k] = re;
    out[2 * k + 1] = k === 0 || 2 * k === n ? 0 : im;
  }
  return n === 1 ? out.subarray(0, 2) : out;
}

test('rfft agrees with a naive DFT and irfft returns the signal', () => {
  for (let order = 0; order <= 11; ++order) {
    const x = randomFloats(1 << order, 17 + order);
    const spectrum = v.rfft(x);
    assert.ok(spectrum instanceof Float32Array);
    assert.equal(spectrum.length, order === 0 ? 2 : x.length + 2);
    assert.ok(relativeError(spectrum, naiveRealDft(x)) < 2e-6, `order ${order}`);
    assert.ok(relativeError(v.irfft(spectrum), x) < 2e-6, `order ${order}`);
  }
});

test('rfft of an impulse is flat and leaves its input alone', () => {
  const x = new Float32Array(256);
  x[0] = 1;
  const spectrum = v.rfft(x);
  for (let k = 0; k <= 128; ++k) assert.ok(spectrum[2 * k] === 1 && spectrum[2 * k + 1] === 0, `bin ${k}`);
  assert.equal(x[0], 1);
  assert.equal(x.subarray(1).some((value) => value !== 0), false);
});

test('rfft of a shifted impulse turns by the shift', () => {
  const n = 64;
  const x = new Float32Array(n);
  x[5] = 1;
  const spectrum = v.rfft(x);
  for (let k = 0; k <= n / 2; ++k) {
    const angle = (-2 * Math.PI * 5 * k) / n;
    assert.ok(Math.abs(spectrum[2 * k] - Math.cos(angle)) < 1e-6, `re ${k}`);
    if (k > 0 && k < n / 2) assert.ok(Math.abs(spectrum[2 * k + 1] - Math.sin(angle)) < 1e-6, `im ${k}`);
  }
});

test('transforms give the same bits on every call, into new arrays or the ones given', () => {
  const x = randomFloats(4096, 5);
  const spectrum = v.rfft(x);
  const out = new Float32Array(4098);
  assert.equal(v.rfft(x, out), out);
  assert.deepEqual(bits(out), bits(spectrum));
  const back = new Float32Array(4096);
  assert.equal(v.irfft(spectrum, back), back);
  assert.deepEqual(bits(back), bits(v.irfft(spectrum)));
  assert.throws(() => v.rfft(x, new Float32Array(4096)), /rfft: out must hold 4098 floats, got 4096/);
  assert.throws(() => v.irfft(spectrum, [1]), /irfft: out must be a Float32Array, got Array/);
});

test('FFT arguments are checked before the module sees them', () => {
  const cases = [
    [() => v.rfft([1, 2, 3, 4]), TypeError, /rfft: signal must be a Float32Array, got Array/],
    [() => v.rfft(new Float64Array(4)), TypeError, /got Float64Array/],
    [() => v.rfft(undefined), TypeError, /got undefined/],
    [() => v.rfft(new Float32Array(0)), RangeError, /power of two .* got 0/],
    [() => v.rfft(new Float32Array(12)), RangeError, /power of two .* got 12/],
    [() => v.irfft(new Float32Array(5)), RangeError, /irfft: spectrum must hold N \+ 2 floats .* got 5/],
    [() => v.irfft(new Float32Array(3)), RangeError, /got 3/],
    [() => v.irfft(new Float32Array(1)), RangeError, /got 1/],
    [() => v.irfft(new Float32Array(0)), RangeError, /got 0/],
    [() => v.irfft('x'), TypeError, /got string/],
  ];
  for (const [call, type, message] of cases) assert.throws(call, (e) => e instanceof type && message.test(e.message));
});
