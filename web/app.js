// The page: audio from a file or the microphone runs through the vantorel AudioWorklet
// (analyser-worklet.js); its spectra are drawn as a scrolling spectrogram and as the current
// spectrum with its peaks. The filter controls reach the worklet while the sound plays.
// window.vantorelPage holds what the page found, for the browser test.
const $ = (id) => document.getElementById(id);
const MIN_DB = -100;

const page = { frames: 0, peaks: [], block: null, spectrum: null, sampleRate: 0, fftSize: 0, error: null };
window.vantorelPage = page;

let context = null;
let analyser = null;
let source = null;

// The slider positions as frequency (20 Hz to 20 kHz, logarithmic) and Q (0.1 to 30).
function filterSettings() {
  const nyquist = context ? context.sampleRate / 2 : 24000;
  const frequency = Math.min(20 * Math.pow(1000, $('frequency').value / 1000), 0.95 * nyquist);
  const q = 0.1 * Math.pow(300, $('q').value / 1000);
  const gainDb = Number($('gain').value);
  $('frequencyValue').value = `${frequency.toFixed(0)} Hz`;
  $('qValue').value = q.toFixed(2);
  $('gainValue').value = `${gainDb} dB`;
  return { filterType: $('type').value, frequency, q, gainDb };
}

function sendFilter() {
  const settings = filterSettings();
  if (analyser) analyser.port.postMessage(settings);
}

// Chromium resolves addModule before the worklet module's top-level await (the package
// instantiating its WebAssembly) has finished, so the processor is registered a moment later.
async function createAnalyser(ctx) {
  for (let attempt = 0; ; ++attempt) {
    try {
      return new AudioWorkletNode(ctx, 'vantorel-analyser');
    } catch (e) {
      if (e.name !== 'InvalidStateError' || attempt === 100) throw e;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

async function start(makeSource) {
  try {
    if (!context) {
      context = new AudioContext();
      await context.audioWorklet.addModule('analyser-worklet.js');
      analyser = await createAnalyser(context);
      analyser.port.onmessage = (event) => onFrame(event.data);
      analyser.connect(context.destination);
      sendFilter();
    }
    await context.resume();
    if (source) source.disconnect();
    source = await makeSource(context);
    source.connect(analyser);
    $('status').textContent = `Playing at ${context.sampleRate} Hz.`;
  } catch (e) {
    page.error = String(e);
    $('status').textContent = `Could not start: ${e}`;
  }
}

$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  if (!file) return;
  start(async (ctx) => {
    const buffer = await ctx.decodeAudioData(await file.arrayBuffer());
    const node = new AudioBufferSourceNode(ctx, { buffer, loop: true });
    node.start();
    return node;
  });
});

$('mic').addEventListener('click', () => {
  start(async (ctx) => new MediaStreamAudioSourceNode(ctx, { mediaStream: await navigator.mediaDevices.getUserMedia({ audio: true }) }));
});

for (const id of ['type', 'frequency', 'q', 'gain']) $(id).addEventListener('input', sendFilter);
filterSettings();

// Local maxima within 30 dB of the strongest bin, refined by a parabola through the levels
// around each; the strongest eight, by frequency.
function findPeaks(levels, sampleRate, fftSize) {
  let top = -Infinity;
  for (const level of levels) top = Math.max(top, level);
  const found = [];
  for (let k = 2; k < levels.length - 2; ++k) {
    const [a, b, c] = [levels[k - 1], levels[k], levels[k + 1]];
    if (b > a && b >= c && b > top - 30 && b > MIN_DB + 20) {
      const offset = (0.5 * (a - c)) / (a - 2 * b + c);
      found.push({ frequency: ((k + offset) * sampleRate) / fftSize, level: b - 0.25 * (a - c) * offset });
    }
  }
  return found.sort((x, y) => y.level - x.level).slice(0, 8).sort((x, y) => x.frequency - y.frequency);
}

// Black through blue, red and yellow to white for MIN_DB .. 0 dB.
function colour(level) {
  const t = Math.min(Math.max((level - MIN_DB) / -MIN_DB, 0), 1);
  const stops = [[0, 0, 0], [30, 30, 160], [200, 30, 60], [250, 200, 40], [255, 255, 255]];
  const x = t * (stops.length - 1);
  const i = Math.min(Math.floor(x), stops.length - 2);
  const f = x - i;
  return stops[i].map((v, j) => Math.round(v + f * (stops[i + 1][j] - v)));
}

function drawSpectrogram(levels) {
  const canvas = $('spectrogram');
  const g = canvas.getContext('2d');
  const { width, height } = canvas;
  g.drawImage(canvas, -2, 0);
  const column = g.createImageData(2, height);
  for (let y = 0; y < height; ++y) {
    const k = Math.round(((height - 1 - y) / (height - 1)) * (levels.length - 1));
    const [r, gr, b] = colour(levels[k]);
    for (let x = 0; x < 2; ++x) column.data.set([r, gr, b, 255], 4 * (y * 2 + x));
  }
  g.putImageData(column, width - 2, 0);
}

function drawSpectrum(levels, peaks, sampleRate) {
  const canvas = $('spectrum');
  const g = canvas.getContext('2d');
  const { width, height } = canvas;
  g.fillStyle = '#000';
  g.fillRect(0, 0, width, height);
  g.strokeStyle = '#333';
  g.fillStyle = '#888';
  g.font = '11px sans-serif';
  for (let db = 0; db >= MIN_DB; db -= 20) {
    const y = (db / MIN_DB) * (height - 1);
    g.beginPath();
    g.moveTo(0, y);
    g.lineTo(width, y);
    g.stroke();
    g.fillText(`${db} dB`, 4, Math.max(y - 2, 10));
  }
  g.strokeStyle = '#4cf';
  g.beginPath();
  for (let x = 0; x < width; ++x) {
    const level = Math.max(levels[Math.round((x / (width - 1)) * (levels.length - 1))], MIN_DB);
    const y = (level / MIN_DB) * (height - 1);
    if (x === 0) g.moveTo(x, y);
    else g.lineTo(x, y);
  }
  g.stroke();
  g.fillStyle = '#fc4';
  for (const peak of peaks) {
    const x = (peak.frequency / (sampleRate / 2)) * (width - 1);
    const y = (Math.max(peak.level, MIN_DB) / MIN_DB) * (height - 1);
    g.fillRect(x - 2, y - 2, 5, 5);
    g.fillText(`${peak.frequency.toFixed(0)} Hz`, Math.min(x + 4, width - 60), Math.max(y + 4, 22));
  }
}

function onFrame(message) {
  const { levels, sampleRate, fftSize } = message;
  page.frames = message.frame + 1;
  page.sampleRate = sampleRate;
  page.fftSize = fftSize;
  if (message.block) {
    page.block = Array.from(new Uint32Array(message.block.buffer));
    page.spectrum = Array.from(new Uint32Array(message.spectrum.buffer));
  }
  page.peaks = findPeaks(levels, sampleRate, fftSize);
  drawSpectrogram(levels);
  drawSpectrum(levels, page.peaks, sampleRate);
  $('peaks').value = page.peaks.map((p) => `${p.frequency.toFixed(1)} Hz (${p.level.toFixed(1)} dB)`).join(', ') || 'none';
}
