// What a user of the installed package writes: find the tone in a noisy signal, filter it
// out with a notch, and check that its line in the spectrum went.
import { BiquadFilter, biquadDesign, rfft, VantorelError } from 'vantorel';

const rate = 8000;
const n = 4096;
const tone = 1000;
const signal = new Float32Array(n);
let seed = 1;
for (let i = 0; i < n; ++i) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  signal[i] = Math.sin((2 * Math.PI * tone * i) / rate) + 0.01 * (seed / 2147483648 - 0.5);
}

function peakBin(spectrum) {
  let best = 0;
  let bestPower = -1;
  for (let k = 1; k <= n / 2; ++k) {
    const power = spectrum[2 * k] ** 2 + spectrum[2 * k + 1] ** 2;
    if (power > bestPower) [best, bestPower] = [k, power];
  }
  return { bin: best, power: bestPower };
}

const before = peakBin(rfft(signal));
const found = (before.bin * rate) / n;
if (found !== tone) throw new Error(`peak at ${found} Hz, want ${tone} Hz`);

const notch = new BiquadFilter([biquadDesign('notch', found, 4, rate)]);
const filtered = notch.process(signal);
notch.dispose();
const bin = (tone * n) / rate;
const after = rfft(filtered.subarray(0, n));
const remaining = (after[2 * bin] ** 2 + after[2 * bin + 1] ** 2) / before.power;
if (!(remaining < 1e-3)) throw new Error(`the notch left ${remaining} of the tone's power`);

try {
  rfft(new Float32Array(1000));
  throw new Error('rfft took a length that is not a power of two');
} catch (e) {
  if (!(e instanceof RangeError) || e instanceof VantorelError) throw e;
}
console.log(`tone found at ${found} Hz; after the notch ${remaining.toExponential(2)} of its power remains`);
