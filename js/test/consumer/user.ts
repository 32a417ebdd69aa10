// The same use from TypeScript: compiled with --strict against the package's declarations,
// which must describe what index.js exports.
import {
  BiquadFilter, FirFilter, IirFilter, VantorelError, abs, biquadDesign, cartToPolar, downsample, irfft, ln,
  memoryStats, polarToCart, rfft, scale, sqrt, threshold, upsample,
} from 'vantorel';

const x: Float32Array = new Float32Array(256).map((_, n) => Math.sin(n / 5));
const spectrum: Float32Array = rfft(x);
const back: Float32Array = irfft(spectrum);
const section: [number, number, number, number, number, number] = biquadDesign('peaking', 1000, 2, 48000, 6);
const filters = [new BiquadFilter([section]), new IirFilter([1, 2, 1], [1, -0.5, 0.1]), new FirFilter(new Float32Array(8).fill(0.125))];
const resampler = new FirFilter(new Float32Array(24).fill(1 / 24), { up: 3, down: 2, upPhase: 1 });
const resampled: Float32Array = resampler.process(new Float32Array(8));
resampler.dispose();
if (resampled.length !== 12) throw new Error('rate');
const complexBiquad = new BiquadFilter([section], { complex: true });
const complexOut: Float32Array = complexBiquad.process(new Float32Array(16));
if (!complexBiquad.complex || complexOut.length !== 16) throw new Error('complex');
complexBiquad.dispose();
for (const f of filters) {
  const out: Float32Array = f.process(back, new Float32Array(back.length));
  f.state = f.state;
  f.reset();
  f.dispose();
  if (!f.disposed || out.length !== back.length) throw new Error('filter');
}
const polar: { magnitude: Float32Array; phase: Float32Array } = cartToPolar(spectrum);
const vectors: Float32Array[] = [abs(x), threshold(x, 0.5, 'less'), scale(x, 2), sqrt(abs(x)), ln(abs(x)),
  polarToCart(polar.magnitude, polar.phase), upsample(x, 2, 1), downsample(x, 2)];
const stats: { heapBytes: number; inUseBytes: number } = memoryStats();
try {
  rfft(new Float32Array(3));
} catch (e) {
  if (e instanceof VantorelError) console.log(e.status, e.functionName);
}
console.log(vectors.length, stats.inUseBytes >= 0);
