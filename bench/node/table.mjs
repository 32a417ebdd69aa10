// The table of bench/node/run from its result files (name size ns per line), three rounds of
// each program: every figure is the median of the rounds' medians.
//   node table.mjs WORK_DIR SAMPLES
import { readFileSync, readdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [dir, samples] = process.argv.slice(2);
const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
function read(program) {
  const rounds = readdirSync(dir).filter((f) => f.startsWith(`${program}.`) && f.endsWith('.txt'));
  const figures = {};
  for (const file of rounds) {
    for (const line of readFileSync(path.join(dir, file), 'utf8').trim().split('\n')) {
      const [op, size, ...ns] = line.split(' ');
      (figures[`${op} ${size}`] ??= []).push(ns.map(Number));
    }
  }
  return Object.fromEntries(Object.entries(figures).map(([key, runs]) => [key, runs[0].map((_, i) => median(runs.map((r) => r[i])))]));
}
const native = read('native');
const wasm = read('wasm');
const npm = read('npm');

const time = (ns) => (ns >= 1e6 ? `${(ns / 1e6).toPrecision(3)} ms` : ns >= 1e3 ? `${(ns / 1e3).toPrecision(3)} us` : `${ns.toPrecision(3)} ns`);
const size = (key) => {
  const [op, s] = key.split(' ');
  return op.startsWith('fft') || op === 'rfft' ? `2^${s}` : op === 'fir' ? `${s} taps, 4096` : `${s} sect, 4096`;
};
const pad = (cells, widths) => cells.map((c, i) => String(c).padEnd(widths[i])).join('  ').trimEnd();
const widths = [20, 16, 10, 22, 10, 6, 8];
const when = new Date().toISOString().slice(0, 16).replace('T', ' ');
console.log(`${os.cpus()[0].model.trim()}, ${when} UTC, 3 rounds of ${samples} repetitions, one core`);
console.log(pad(['operation', 'size', 'ours', 'peer', 'peer time', 'ratio', 'target'], widths));
console.log(pad(widths.map((w) => '-'.repeat(w)), widths));
const label = { fft_roundtrip: 'FFT round trip', fir: 'FIR filter', biquad: 'biquad cascade', rfft: 'rfft (npm)' };
for (const [key, [ours]] of Object.entries(wasm)) {
  const op = key.split(' ')[0];
  const order = Number(key.split(' ')[1]);
  const ratio = ours / native[key][0];
  const target = op === 'fft_roundtrip' && order >= 10 ? '<= 2.0' : '';
  const verdict = target ? (ratio <= 2 ? 'met' : 'MISSED') : '';
  console.log(pad([label[op], size(key), time(ours), 'native (same program)', time(native[key][0]), ratio.toFixed(2), `${target} ${verdict}`.trim()], widths));
}
for (const [key, [ours, peer]] of Object.entries(npm)) {
  const op = key.split(' ')[0];
  const peerName = op === 'rfft' ? 'fft.js realTransform' : 'plain JS loop';
  console.log(pad([op === 'rfft' ? 'rfft (npm)' : `${label[op]} (npm)`, size(key), time(ours), peerName, time(peer), (ours / peer).toFixed(2), ''], widths));
}
