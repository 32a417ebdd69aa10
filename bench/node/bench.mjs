// The npm package against what a JavaScript user would take instead, measured in the same
// run: fft.js (a widely used pure-JavaScript FFT, radix 4) for the real FFT at orders 8 to
// 16, and plain JavaScript loops for a biquad cascade of 4 sections and a 64-tap FIR filter
// on blocks of 4096 samples. Each pair first checks that both compute the same thing.
//   node bench.mjs PACKAGE_DIR [SAMPLES]   prints "name size ours-ns peer-ns" per line
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import FFT from 'fft.js';

const v = await import(pathToFileURL(path.join(path.resolve(process.argv[2]), 'index.js')).href);
const samples = Number(process.argv[3] ?? 21);
const BLOCK = 4096;

let seed = 2463534242;
function uniform() {
  seed ^= seed << 13;
  seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  seed >>>= 0;
  return (seed / 4294967296) * 2 - 1;
}
const filled = (n) => Float32Array.from({ length: n }, uniform);

// Median over `samples` timings of batches of about a millisecond, after 50 ms of warm-up.
function medianNs(work) {
  let reps = 1;
  for (;;) {
    const t0 = performance.now();
    for (let r = 0; r < reps; ++r) work();
    if (performance.now() - t0 > 1 || reps > 1 << 24) break;
    reps *= 2;
  }
  for (const t0 = performance.now(); performance.now() - t0 < 50; ) for (let r = 0; r < reps; ++r) work();
  const times = [];
  for (let s = 0; s < samples; ++s) {
    const t0 = performance.now();
    for (let r = 0; r < reps; ++r) work();
    times.push(((performance.now() - t0) * 1e6) / reps);
  }
  return times.sort((a, b) => a - b)[samples >> 1];
}

function row(name, size, ours, peer) {
  console.log(`${name} ${size} ${medianNs(ours).toFixed(1)} ${medianNs(peer).toFixed(1)}`);
}

for (let order = 8; order <= 16; ++order) {
  const n = 1 << order;
  const x = filled(n);
  const f = new FFT(n);
  const input = Float64Array.from(x);
  const output = f.createComplexArray();
  f.realTransform(output, input);
  const ours = v.rfft(x, new Float32Array(n + 2));
  for (let k = 0; k <= n / 2; ++k) {
    assert.ok(Math.abs(ours[2 * k] - output[2 * k]) < 1e-3 && Math.abs(ours[2 * k + 1] - output[2 * k + 1]) < 1e-3, `bin ${k}`);
  }
  // Both write into arrays made beforehand, as a stream of transforms would.
  row('rfft', order, () => v.rfft(x, ours), () => f.realTransform(output, input));
}

// The sections of bench/kernel_time.c: poles at radius 0.9 and 0.5.
const sections = [0, 1, 2, 3].map((i) => {
  const r = i % 2 ? 0.5 : 0.9;
  return [0.25, 0.5, 0.25, 1, -r, (r * r) / 2];
});
// What a user writes: direct form II per section in doubles, the state kept between blocks.
function biquadLoop(coefficients) {
  const state = new Float64Array(2 * coefficients.length);
  return (x, y) => {
    for (let n = 0; n < x.length; ++n) {
      let s = x[n];
      for (let q = 0; q < coefficients.length; ++q) {
        const [b0, b1, b2, , a1, a2] = coefficients[q];
        const w = s - a1 * state[2 * q] - a2 * state[2 * q + 1];
        s = b0 * w + b1 * state[2 * q] + b2 * state[2 * q + 1];
        state[2 * q + 1] = state[2 * q];
        state[2 * q] = w;
      }
      y[n] = s;
    }
    return y;
  };
}
{
  const x = filled(BLOCK);
  const biquad = new v.BiquadFilter(sections);
  const loop = biquadLoop(sections);
  const ours = new Float32Array(BLOCK);
  const peer = new Float32Array(BLOCK);
  biquad.process(x, ours);
  loop(x, peer);
  for (let i = 0; i < BLOCK; ++i) assert.ok(Math.abs(ours[i] - peer[i]) < 1e-4, `biquad sample ${i}`);
  row('biquad', 4, () => biquad.process(x, ours), () => loop(x, peer));
  biquad.dispose();
}

// A 64-tap direct convolution over the block, the last 63 inputs kept.
function firLoop(taps) {
  const history = new Float32Array(taps.length - 1 + BLOCK);
  return (x, y) => {
    history.copyWithin(0, x.length);
    history.set(x, taps.length - 1);
    for (let n = 0; n < x.length; ++n) {
      let acc = 0;
      for (let k = 0; k < taps.length; ++k) acc += taps[k] * history[taps.length - 1 + n - k];
      y[n] = acc;
    }
    return y;
  };
}
{
  const taps = Float32Array.from({ length: 64 }, () => uniform() / 64);
  const x = filled(BLOCK);
  const fir = new v.FirFilter(taps);
  const loop = firLoop(taps);
  const ours = new Float32Array(BLOCK);
  const peer = new Float32Array(BLOCK);
  fir.process(x, ours);
  loop(x, peer);
  for (let i = 0; i < BLOCK; ++i) assert.ok(Math.abs(ours[i] - peer[i]) < 1e-5, `FIR sample ${i}`);
  row('fir', 64, () => fir.process(x, ours), () => loop(x, peer));
  fir.dispose();
}
