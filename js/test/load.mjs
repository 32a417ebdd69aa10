// The package under test: the folder that the build lays out for `npm pack`.
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const dir = process.env.VANTOREL_PACKAGE;
if (!dir) throw new Error('VANTOREL_PACKAGE names the package folder (build/<dir>/npm)');
export const v = await import(pathToFileURL(path.join(dir, 'index.js')).href);

// xorshift32: the same pseudo-random floats in [-0.5, 0.5) on every run.
export function randomFloats(n, seed = 0x9e3779b9) {
  const out = new Float32Array(n);
  let s = seed >>> 0;
  for (let i = 0; i < n; ++i) {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    out[i] = s / 4294967296 - 0.5;
  }
  return out;
}

export function bits(f32) {
  return Array.from(new Uint32Array(f32.buffer, f32.byteOffset, f32.length));
}

export function floatsOfBits(patterns) {
  return new Float32Array(new Uint32Array(patterns).buffer);
}

// The largest |a[i] - b[i]| relative to the largest |b[i]|.
export function relativeError(a, b) {
  let err = 0;
  let scale = 0;
  for (let i = 0; i < b.length; ++i) {
    err = Math.max(err, Math.abs(a[i] - b[i]));
    scale = Math.max(scale, Math.abs(b[i]));
  }
  return scale === 0 ? err : err / scale;
}
