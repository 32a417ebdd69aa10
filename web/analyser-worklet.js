// The audio thread of the page: every 128-sample block goes through a biquad of the vantorel
// module to the output, and every HOP samples the last FFT_SIZE filtered samples, under a
// Hann window, go through the module's real FFT; their levels in dB go to the page.
import { BiquadFilter, biquadDesign, rfft } from './vantorel/index.js';

const FFT_SIZE = 2048;
const HOP = 1024;
// Full scale: a sine of amplitude 1 under the Hann window peaks at FFT_SIZE / 4.
const FULL_SCALE_POWER = (FFT_SIZE / 4) ** 2;

class AnalyserProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.window = Float32Array.from({ length: FFT_SIZE }, (_, n) => 0.5 - 0.5 * Math.cos((2 * Math.PI * n) / FFT_SIZE));
    this.history = new Float32Array(FFT_SIZE);
    this.pending = 0;
    this.frames = 0;
    this.filter = null;
    this.mono = new Float32Array(128);
    this.filtered = new Float32Array(128);
    this.port.onmessage = (event) => this.setBiquad(event.data);
  }

  // A new design keeps the running filter's delay values, so the sound does not restart.
  setBiquad({ filterType, frequency, q, gainDb }) {
    let next = null;
    if (filterType !== 'off') {
      next = new BiquadFilter([biquadDesign(filterType, frequency, q, sampleRate, gainDb)]);
      if (this.filter) next.state = this.filter.state;
    }
    if (this.filter) this.filter.dispose();
    this.filter = next;
  }

  process(inputs, outputs) {
    const input = inputs[0];
    const output = outputs[0];
    if (input.length === 0) return true;
    const n = input[0].length;
    if (this.mono.length !== n) {
      this.mono = new Float32Array(n);
      this.filtered = new Float32Array(n);
    }
    this.mono.fill(0);
    for (const channel of input) for (let i = 0; i < n; ++i) this.mono[i] += channel[i] / input.length;
    const y = this.filter ? this.filter.process(this.mono, this.filtered) : this.mono;
    for (const channel of output) channel.set(y);
    this.history.copyWithin(0, n);
    this.history.set(y, FFT_SIZE - n);
    this.pending += n;
    if (this.pending >= HOP) {
      this.pending -= HOP;
      this.analyse();
    }
    return true;
  }

  analyse() {
    const block = Float32Array.from(this.history, (x, i) => x * this.window[i]);
    const spectrum = rfft(block);
    const levels = new Float32Array(FFT_SIZE / 2 + 1);
    for (let k = 0; k < levels.length; ++k) {
      const power = spectrum[2 * k] ** 2 + spectrum[2 * k + 1] ** 2;
      levels[k] = 10 * Math.log10(Math.max(power / FULL_SCALE_POWER, 1e-12));
    }
    const message = { frame: this.frames++, levels, sampleRate, fftSize: FFT_SIZE };
    // One block and its spectrum as the module computed them, for comparison with the
    // native library.
    if (message.frame === 8) Object.assign(message, { block, spectrum });
    this.port.postMessage(message, [levels.buffer]);
  }
}

registerProcessor('vantorel-analyser', AnalyserProcessor);
