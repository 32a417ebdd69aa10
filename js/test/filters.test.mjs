import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bits, randomFloats, relativeError, v } from './load.mjs';

// Direct-form II of each section in double, the gain applied first: the arithmetic the
// library documents, without its float roundings.
function cascadeReference(sections, x) {
  const y = Float64Array.from(x);
  for (const [b0, b1, b2, a0, a1, a2] of sections) {
    let w1 = 0;
    let w2 = 0;
    for (let n = 0; n < y.length; ++n) {
      const w = y[n] / a0 - (a1 / a0) * w1 - (a2 / a0) * w2;
      y[n] = b0 * w + b1 * w1 + b2 * w2;
      w2 = w1;
      w1 = w;
    }
  }
  return y;
}

function directReference(b, a, x) {
  const y = new Float64Array(x.length);
  for (let n = 0; n < x.length; ++n) {
    let acc = 0;
    for (let k = 0; k < b.length; ++k) if (n >= k) acc += b[k] * x[n - k];
    for (let k = 1; k < a.length; ++k) if (n >= k) acc -= a[k] * y[n - k];
    y[n] = acc / a[0];
  }
  return y;
}

function convolution(taps, x, history = []) {
  const past = [...history, ...x];
  const offset = history.length;
  return Float64Array.from(x, (_, n) => {
    let acc = 0;
    for (let k = 0; k < taps.length; ++k) if (offset + n - k >= 0) acc += taps[k] * past[offset + n - k];
    return acc;
  });
}

const sections = [
  v.biquadDesign('lowpass', 2000, 0.707, 48000),
  v.biquadDesign('peaking', 5000, 2, 48000, 6),
  v.biquadDesign('highpass', 100, 0.5, 48000),
];

test('BiquadFilter follows the cascade and carries its state across blocks', () => {
  const x = randomFloats(4000, 3);
  const f = new v.BiquadFilter(sections);
  assert.equal(f.sections, 3);
  const whole = f.process(x);
  assert.ok(relativeError(whole, cascadeReference(sections.map((s) => s.map(Math.fround)), x)) < 1e-5);
  // Blocks that end at even positions pair the samples as one call does: the same bits.
  const g = new v.BiquadFilter(sections.flat());
  const parts = [g.process(x.subarray(0, 1000)), g.process(x.subarray(1000, 1002)), g.process(x.subarray(1002))];
  assert.deepEqual(bits(Float32Array.from(parts.flatMap((p) => [...p]))), bits(whole));
  f.dispose();
  g.dispose();
});

test('a filter state read from one filter continues the signal in another', () => {
  const x = randomFloats(2000, 4);
  const make = [() => new v.BiquadFilter(sections), () => new v.IirFilter([0.1, 0.2, 0.1], [1, -0.9, 0.3]), () => new v.FirFilter(randomFloats(33, 9))];
  for (const create of make) {
    const one = create();
    const whole = one.process(x);
    const first = create();
    first.process(x.subarray(0, 1000));
    const second = create();
    second.state = first.state;
    assert.deepEqual(bits(second.process(x.subarray(1000))), bits(whole.subarray(1000)), one.constructor.name);
    second.reset();
    const fresh = create();
    assert.deepEqual(bits(second.process(x)), bits(fresh.process(x)), `${one.constructor.name} reset`);
    for (const f of [one, first, second, fresh]) f.dispose();
  }
});

test('IirFilter follows the direct form', () => {
  const b = [0.02, 0.08, 0.12, 0.08, 0.02];
  const a = [1, -1.6, 1.2, -0.45, 0.07];
  const x = randomFloats(3000, 5);
  const f = new v.IirFilter(b, a);
  assert.equal(f.order, 4);
  assert.equal(f.state.length, 4);
  assert.ok(relativeError(f.process(x), directReference(b.map(Math.fround), a.map(Math.fround), x)) < 1e-5);
  const shortB = new v.IirFilter([0.5], [1, -0.5]);
  assert.ok(relativeError(shortB.process(x), directReference([0.5, 0], [1, -0.5], x)) < 1e-6);
  f.dispose();
  shortB.dispose();
});

test('FirFilter is a convolution, with its history oldest first and new taps between blocks', () => {
  const taps = randomFloats(64, 6);
  const x = randomFloats(1000, 7);
  const f = new v.FirFilter(taps);
  assert.equal(f.length, 64);
  const out = new Float32Array(x.length);
  assert.equal(f.process(x, out), out);
  assert.ok(relativeError(out, convolution(taps, x)) < 1e-6);
  assert.deepEqual(bits(f.state), bits(x.subarray(x.length - 63)));
  const history = randomFloats(63, 8);
  f.state = history;
  assert.ok(relativeError(f.process(x), convolution(taps, x, [...history])) < 1e-6);
  const doubled = Float32Array.from(taps, (t) => 2 * t);
  f.setTaps(doubled);
  f.reset();
  assert.ok(relativeError(f.process(x), convolution(doubled, x)) < 1e-6);
  const single = new v.FirFilter([0.5]);
  assert.equal(single.state.length, 0);
  assert.deepEqual(Array.from(single.process(Float32Array.of(2, 4))), [1, 2]);
  f.dispose();
  single.dispose();
});

// The rate change as documented: input q at point upPhase + q U of the finer grid, output i
// at g = downPhase + i D, y = sum of t[u + k U] x[q - k] with q the newest input at or
// before g and u its distance from g; inputs before the signal are zero.
function rateChangeReference(taps, x, U, D, upPhase, downPhase) {
  const outputs = (x.length / D) * U;
  const y = new Float64Array(outputs);
  for (let i = 0; i < outputs; ++i) {
    const g = downPhase + i * D;
    const q = Math.floor((g - upPhase) / U);
    const u = g - (upPhase + q * U);
    for (let k = 0; u + k * U < taps.length; ++k) if (q - k >= 0 && q - k < x.length) y[i] += taps[u + k * U] * x[q - k];
  }
  return y;
}

test('FirFilter changes the rate by up / down in one pass, its state carrying across blocks', () => {
  const taps = randomFloats(37, 11);
  for (const [U, D, upPhase, downPhase] of [[3, 2, 1, 1], [2, 3, 0, 2], [1, 4, 0, 3], [5, 1, 4, 0], [160, 147, 7, 100]]) {
    const x = randomFloats(D * 60, 12);
    const f = new v.FirFilter(taps, { up: U, down: D, upPhase, downPhase });
    const whole = f.process(x);
    assert.equal(whole.length, 60 * U);
    assert.ok(relativeError(whole, rateChangeReference(taps, x, U, D, upPhase, downPhase)) < 1e-6, `${U}/${D}`);
    assert.equal(f.state.length, Math.ceil(37 / U));
    const g = new v.FirFilter(taps, { up: U, down: D, upPhase, downPhase });
    const first = g.process(x.subarray(0, D * 25));
    const h = new v.FirFilter(taps, { up: U, down: D, upPhase, downPhase });
    h.state = g.state;
    const rest = h.process(x.subarray(D * 25));
    assert.deepEqual(bits(Float32Array.from([...first, ...rest])), bits(whole), `${U}/${D} in two blocks`);
    for (const filter of [f, g, h]) filter.dispose();
  }
  const fir = new v.FirFilter(taps, { up: 3, down: 2 });
  for (const [call, type, message] of [
    [() => fir.process(new Float32Array(5)), RangeError, /multiple of 2 inputs, got 5/],
    [() => fir.process(new Float32Array(4), new Float32Array(5)), RangeError, /out must hold 6 floats, got 5/],
    [() => new v.FirFilter(taps, { up: 0 }), RangeError, /up must be an integer from 1/],
    [() => new v.FirFilter(taps, { up: 2, upPhase: 2 }), RangeError, /upPhase must be an integer from 0 to 1, got 2/],
    [() => new v.FirFilter(taps, { down: 3, downPhase: -1 }), RangeError, /downPhase must be an integer from 0 to 2/],
    [() => new v.FirFilter(taps, { down: '2' }), TypeError, /down must be a number/],
    [() => new v.FirFilter(taps, 3), TypeError, /options must be an object, got number/],
  ]) assert.throws(call, (e) => e instanceof type && message.test(e.message), String(message));
  assert.equal(fir.process(new Float32Array(0)).length, 0);
  fir.dispose();
});

test('complex filters treat the real and imaginary parts apart with the same coefficients', () => {
  const z = randomFloats(2 * 1000, 13);
  const re = z.filter((_, i) => i % 2 === 0);
  const im = z.filter((_, i) => i % 2 === 1);
  const make = [
    (options) => new v.BiquadFilter(sections, options),
    (options) => new v.IirFilter([0.02, 0.08, 0.12, 0.08, 0.02], [1, -1.6, 1.2, -0.45, 0.07], options),
  ];
  for (const create of make) {
    const complex = create({ complex: true });
    assert.equal(complex.complex, true);
    const out = complex.process(z);
    const realOnly = create({});
    const wantRe = realOnly.process(re);
    realOnly.reset();
    const wantIm = realOnly.process(im);
    assert.ok(relativeError(out.filter((_, i) => i % 2 === 0), wantRe) < 1e-6, complex.constructor.name);
    assert.ok(relativeError(out.filter((_, i) => i % 2 === 1), wantIm) < 1e-6, complex.constructor.name);
    assert.equal(complex.state.length, 2 * realOnly.state.length);
    const next = create({ complex: true });
    next.state = complex.state;
    assert.deepEqual(bits(next.process(z.subarray(0, 200))), bits(complex.process(z.subarray(0, 200))));
    assert.throws(() => complex.process(new Float32Array(3)), /complex samples come as \(re, im\) pairs, got 3 floats/);
    assert.throws(() => create({ complex: 1 }), /complex must be a boolean, got number/);
    for (const f of [complex, realOnly, next]) f.dispose();
  }
});

test('a disposed filter refuses every call; dispose may be called twice', () => {
  const f = new v.BiquadFilter(sections);
  f.dispose();
  f.dispose();
  assert.equal(f.disposed, true);
  for (const call of [() => f.process(new Float32Array(4)), () => f.reset(), () => f.state, () => { f.state = new Float32Array(6); }]) {
    assert.throws(call, /the filter was disposed/);
  }
});

test('filter arguments are checked before the module sees them', () => {
  const f = new v.BiquadFilter(sections);
  const fir = new v.FirFilter([1, 2, 3]);
  const cases = [
    [() => new v.BiquadFilter([1, 0, 0, 1, 0]), RangeError, /6 coefficients per section, got 5/],
    [() => new v.BiquadFilter([]), RangeError, /got 0/],
    [() => new v.BiquadFilter([0, 1, 0, 1, 0, 0]), RangeError, /b0 of section 0 must be nonzero/],
    [() => new v.BiquadFilter([1, 0, 0, 1, 0, 0, 1, 0, 0, NaN, 0, 0]), RangeError, /a0 of section 1/],
    [() => new v.BiquadFilter(['1', 0, 0, 1, 0, 0]), TypeError, /sections\[0\] must be a number, got string/],
    [() => new v.BiquadFilter('abcdef'), TypeError, /must be an array of numbers, got string/],
    [() => new v.BiquadFilter(5), TypeError, /must be an array of numbers, got number/],
    [() => new v.IirFilter([1], []), RangeError, /a must hold at least a\[0\]/],
    [() => new v.IirFilter([1], [0, 1]), RangeError, /a\[0\] must be nonzero/],
    [() => new v.FirFilter([]), RangeError, /at least one coefficient/],
    [() => f.process([1, 2]), TypeError, /BiquadFilter.process: block must be a Float32Array, got Array/],
    [() => f.process(new Float32Array(4), new Float32Array(3)), RangeError, /out must hold 4 floats, got 3/],
    [() => { f.state = new Float32Array(5); }, RangeError, /holds 6 floats, got 5/],
    [() => { fir.state = new Float32Array(3); }, RangeError, /holds 2 floats, got 3/],
    [() => fir.setTaps([1, 2]), RangeError, /has 3 taps, got 2/],
    [() => v.biquadDesign('lowpass', 30000, 0.7, 48000), RangeError, /frequency must lie between 0 and sampleRate \/ 2/],
    [() => v.biquadDesign('allpass', 1000, 0.7, 48000), RangeError, /type must be one of/],
    [() => v.biquadDesign('lowpass', 1000, 0, 48000), RangeError, /q must be positive/],
    [() => v.biquadDesign('lowpass', '1000', 1, 48000), TypeError, /frequency must be a number/],
  ];
  for (const [call, type, message] of cases) assert.throws(call, (e) => e instanceof type && message.test(e.message), String(message));
  assert.equal(f.process(new Float32Array(0)).length, 0);
  f.dispose();
  fir.dispose();
});

test('the designs have the gains they are made for', () => {
  // |H(e^jw)| of one section at frequency f.
  const gainAt = ([b0, b1, b2, a0, a1, a2], f, rate) => {
    const w = (2 * Math.PI * f) / rate;
    const z = (c0, c1, c2) => Math.hypot(c0 + c1 * Math.cos(w) + c2 * Math.cos(2 * w), -(c1 * Math.sin(w) + c2 * Math.sin(2 * w)));
    return z(b0, b1, b2) / z(a0, a1, a2);
  };
  const rows = [
    ['lowpass', 1000, Math.SQRT1_2, 0, 0, 1],
    ['lowpass', 1000, Math.SQRT1_2, 0, 1000, Math.SQRT1_2],
    ['highpass', 1000, Math.SQRT1_2, 0, 24000, 1],
    ['bandpass', 1000, 2, 0, 1000, 1],
    ['notch', 1000, 2, 0, 1000, 0],
    ['peaking', 1000, 2, 6, 1000, Math.pow(10, 6 / 20)],
  ];
  for (const [type, f0, q, gainDb, at, want] of rows) {
    assert.ok(Math.abs(gainAt(v.biquadDesign(type, f0, q, 48000, gainDb), at, 48000) - want) < 1e-9, `${type} at ${at}`);
  }
});
