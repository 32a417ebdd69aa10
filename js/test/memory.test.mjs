import assert from 'node:assert/strict';
import { test } from 'node:test';

import { randomFloats, v } from './load.mjs';

test('a million calls leave the module heap as it was', () => {
  const x = randomFloats(64, 1);
  const taps = randomFloats(16, 2);
  // The first calls build the FFT tables of the order, which stay cached.
  v.rfft(x);
  v.irfft(v.rfft(x));
  const before = v.memoryStats();
  for (let i = 0; i < 250000; ++i) {
    v.irfft(v.rfft(x));
    v.abs(x);
    v.upsample(x, 2);
  }
  for (let i = 0; i < 100000; ++i) {
    const f = i % 2 === 0 ? new v.BiquadFilter([1, 0.5, 0.25, 1, -0.5, 0.25]) : new v.FirFilter(taps);
    f.process(x);
    f.dispose();
  }
  const after = v.memoryStats();
  assert.equal(after.inUseBytes, before.inUseBytes);
  assert.equal(after.heapBytes, before.heapBytes);
});

test('running out of module memory throws a VantorelError and the module stays usable', () => {
  // Filters whose taps fill the heap: each holds 8 bytes per tap.
  const fillers = [];
  const big = new Float32Array(1 << 22);
  for (let size = big.length; size >= 16; size >>= 1) {
    for (;;) {
      try {
        fillers.push(new v.FirFilter(big.subarray(0, size)));
      } catch (e) {
        assert.ok(e instanceof v.VantorelError, String(e));
        assert.equal(e.status, -4);
        break;
      }
    }
  }
  assert.ok(v.memoryStats().heapBytes > 1.9 * 2 ** 30);
  // A hole of about 128 kB: the package's own copies of the arguments fit, the library's
  // blocks do not, so the failures below are the library's own reports.
  fillers.splice(fillers.findIndex((f) => f.length === 1 << 14), 1)[0].dispose();
  const sections = new Array(6 * 3400).fill(0).map((_, i) => (i % 6 === 0 || i % 6 === 3 ? 1 : 0));
  assert.throws(() => new v.BiquadFilter(sections), (e) => e instanceof v.VantorelError && e.status === -4 &&
    e.functionName === 'zelsIirInitBq' && /insufficiency of memory/.test(e.message));
  assert.throws(() => v.rfft(new Float32Array(1 << 14)), (e) => e instanceof v.VantorelError && e.status === -4 &&
    e.functionName === 'zelsRealFft');
  for (const f of fillers) f.dispose();
  const f = new v.BiquadFilter([1, 0, 0, 1, -0.5, 0]);
  assert.deepEqual(Array.from(f.process(Float32Array.of(1, 0, 0))), [1, 0.5, 0.25]);
  f.dispose();
  assert.equal(v.rfft(new Float32Array(1 << 16)).length, (1 << 16) + 2);
});
