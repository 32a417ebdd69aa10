import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bits, floatsOfBits, randomFloats, v } from './load.mjs';

// Patterns that show a bit-pattern operation from a float one: ±0, subnormals, ±inf, NaNs
// with payloads and sign bits.
const specials = floatsOfBits([0x00000000, 0x80000000, 0x00000001, 0x807fffff, 0x7f800000, 0xff800000,
  0x7fc00001, 0xffa00002, 0x7f800003, 0x3f800000, 0xbf800000, 0x40490fdb]);

test('abs clears the sign bit only', () => {
  const x = Float32Array.from([...specials, ...randomFloats(101, 1)]);
  assert.deepEqual(bits(v.abs(x)), bits(x).map((b) => (b & 0x7fffffff) >>> 0));
});

test('threshold replaces the elements beyond the level', () => {
  const x = randomFloats(257, 2);
  assert.deepEqual(Array.from(v.threshold(x, 0.25)), Array.from(x, (e) => (e > 0.25 ? Math.fround(0.25) : e)));
  assert.deepEqual(Array.from(v.threshold(x, -0.1, 'less')), Array.from(x, (e) => (e < -0.1 ? Math.fround(-0.1) : e)));
});

test('scale forms one float product per element', () => {
  const x = randomFloats(1001, 3);
  assert.deepEqual(bits(v.scale(x, 0.7)), bits(Float32Array.from(x, (e) => Math.fround(Math.fround(0.7) * e))));
});

test('sqrt and ln are within a few units of the correctly rounded results', () => {
  const x = Float32Array.from(randomFloats(999, 4), (e) => e + 0.6);
  const ulps = (got, want) => Math.abs(new Int32Array(Float32Array.of(got).buffer)[0] - new Int32Array(Float32Array.of(want).buffer)[0]);
  const root = v.sqrt(x);
  const log = v.ln(x);
  for (let i = 0; i < x.length; ++i) {
    assert.ok(ulps(root[i], Math.fround(Math.sqrt(x[i]))) <= 1, `sqrt ${x[i]}`);
    assert.ok(ulps(log[i], Math.fround(Math.log(x[i]))) <= 1, `ln ${x[i]}`);
  }
});

test('polar and Cartesian forms convert both ways', () => {
  const z = randomFloats(2 * 300, 5);
  const { magnitude, phase } = v.cartToPolar(z);
  assert.equal(magnitude.length, 300);
  for (let i = 0; i < 300; ++i) {
    assert.ok(Math.abs(magnitude[i] - Math.hypot(z[2 * i], z[2 * i + 1])) < 1e-6);
    assert.ok(Math.abs(phase[i] - Math.atan2(z[2 * i + 1], z[2 * i])) < 1e-6);
  }
  const back = v.polarToCart(magnitude, phase);
  for (let i = 0; i < z.length; ++i) assert.ok(Math.abs(back[i] - z[i]) < 1e-6);
});

test('upsample and downsample move bit patterns', () => {
  const x = Float32Array.from([...specials, ...randomFloats(20, 6)]);
  const up = v.upsample(x, 3, 1);
  assert.equal(up.length, 3 * x.length);
  assert.deepEqual(bits(up), bits(x).flatMap((b) => [0, b, 0]));
  assert.deepEqual(bits(v.downsample(up, 3, 1)), bits(x));
  assert.deepEqual(bits(v.downsample(x, 5, 4)), bits(x).filter((_, i) => i % 5 === 4));
  assert.equal(v.downsample(Float32Array.of(1, 2), 4, 3).length, 0);
});

test('functions leave their inputs alone and accept empty arrays', () => {
  const x = Float32Array.from(specials);
  const before = bits(x);
  for (const call of [v.abs, v.ln, (a) => v.scale(a, 2), (a) => v.threshold(a, 0), (a) => v.upsample(a, 2), (a) => v.downsample(a, 2), v.cartToPolar]) {
    call(x);
    assert.deepEqual(bits(x), before);
  }
  const positive = v.abs(x);
  const positiveBefore = bits(positive);
  v.sqrt(positive);
  assert.deepEqual(bits(positive), positiveBefore);
  for (const call of [v.abs, v.sqrt, v.ln, (a) => v.scale(a, 2), (a) => v.upsample(a, 2), (a) => v.downsample(a, 2)]) {
    assert.equal(call(new Float32Array(0)).length, 0);
  }
});

test('vector arguments are checked before the module sees them', () => {
  const x = new Float32Array(8);
  const cases = [
    [() => v.abs([1, 2]), TypeError, /abs: x must be a Float32Array, got Array/],
    [() => v.scale(x, '2'), TypeError, /scale: factor must be a number, got string/],
    [() => v.threshold(x, 0, 'above'), RangeError, /mode must be 'greater' or 'less'/],
    [() => v.cartToPolar(new Float32Array(3)), RangeError, /\(re, im\) pairs, got 3 floats/],
    [() => v.polarToCart(x, new Float32Array(7)), RangeError, /differ in length \(8, 7\)/],
    [() => v.upsample(x, 0), RangeError, /factor must be an integer from 1/],
    [() => v.upsample(x, 2.5), RangeError, /got 2.5/],
    [() => v.upsample(x, 2, 2), RangeError, /phase must be an integer from 0 to 1, got 2/],
    [() => v.downsample(x, 3, -1), RangeError, /phase must be an integer from 0 to 2, got -1/],
    [() => v.downsample(x, null), TypeError, /factor must be a number, got null/],
    [() => v.upsample(new Float32Array(2 ** 16), 2 ** 16), RangeError, /exceed 2\^31 - 1/],
    [() => v.sqrt(Float32Array.of(1, 4, -2)), RangeError, /sqrt: x\[2\] has its sign bit set \(-2\)/],
    [() => v.sqrt(Float32Array.of(-0)), RangeError, /x\[0\] has its sign bit set/],
    [() => v.sqrt(floatsOfBits([0x3f800000, 0xffc00000])), RangeError, /x\[1\] has its sign bit set \(NaN\)/],
  ];
  for (const [call, type, message] of cases) assert.throws(call, (e) => e instanceof type && message.test(e.message), String(message));
});
