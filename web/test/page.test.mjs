// The live spectrum page in headless Chromium, driven through chromedriver (WebDriver over
// HTTP on 127.0.0.1): a generated WAV with three tones is opened with the page's file input;
// the peaks the page detects must be the tones; a notch set while it plays must take one
// away; a screenshot must show the tones as lines of the spectrogram; one block's spectrum,
// computed by the module in the AudioWorklet, must have the native library's bits. Then the
// microphone (Chromium's fake capture device) through the same worklet.
//   VANTOREL_PACKAGE=build/wasm/npm RFFT_BITS=build/linux/bin/rfft_bits WORK_DIR=... \
//     node --test web/test/page.test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { inflateSync } from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const packageDir = process.env.VANTOREL_PACKAGE;
const rfftBits = process.env.RFFT_BITS;
const workDir = path.resolve(process.env.WORK_DIR ?? 'build/web-test');
const chromium = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find(existsSync);
const rate = 48000;
const tones = [440, 1250, 3000];

// ---- processes: the static server and chromedriver, stopped after the tests --------------

const children = [];
function startChild(command, args) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  children.push(child);
  return child;
}

function firstLine(child) {
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    child.on('exit', (code) => reject(new Error(`exited with ${code} before printing`)));
  });
}

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- WebDriver --------------------------------------------------------------------------

let driver = '';
let session = '';

async function call(method, route, body) {
  const response = await fetch(`${driver}${route}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(reply.value).slice(0, 500)}`);
  return reply.value;
}

const s = (route) => `/session/${session}${route}`;
const script = (source, args = []) => call('POST', s('/execute/sync'), { script: source, args });

async function waitFor(what, check, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

// ---- the input: 16-bit PCM WAV, mono, three tones of amplitude 0.2 -----------------------

function toneWav(file, seconds) {
  const n = rate * seconds;
  const data = Buffer.alloc(44 + 2 * n);
  data.write('RIFF', 0);
  data.writeUInt32LE(36 + 2 * n, 4);
  data.write('WAVEfmt ', 8);
  data.writeUInt32LE(16, 16);
  data.writeUInt16LE(1, 20);
  data.writeUInt16LE(1, 22);
  data.writeUInt32LE(rate, 24);
  data.writeUInt32LE(2 * rate, 28);
  data.writeUInt16LE(2, 32);
  data.writeUInt16LE(16, 34);
  data.write('data', 36);
  data.writeUInt32LE(2 * n, 40);
  for (let i = 0; i < n; ++i) {
    const x = tones.reduce((sum, f) => sum + 0.2 * Math.sin((2 * Math.PI * f * i) / rate), 0);
    data.writeInt16LE(Math.round(x * 32767), 44 + 2 * i);
  }
  writeFileSync(file, data);
}

// ---- PNG: enough of a decoder for Chromium's screenshots (8-bit RGB or RGBA) ------------

function decodePng(png) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `colour type ${body[9]}`);
      assert.equal(body[12], 0, 'interlace');
    }
    if (type === 'IDAT') idat.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a);
      const pb = Math.abs(p - b);
      const pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  return { width, height, at: (x, y) => [...pixels.subarray(y * stride + x * channels, y * stride + x * channels + 3)] };
}

// ---- the tests ----------------------------------------------------------------------------

let page = '';
const wav = path.join(workDir, 'tones.wav');

before(async () => {
  assert.ok(packageDir && existsSync(path.join(packageDir, 'index.js')), 'VANTOREL_PACKAGE names the built package');
  assert.ok(rfftBits && existsSync(rfftBits), 'RFFT_BITS names the native rfft_bits program');
  assert.ok(chromium, "Debian's chromium is installed");
  rmSync(workDir, { recursive: true, force: true });
  mkdirSync(path.join(workDir, 'profile'), { recursive: true });
  toneWav(wav, 6);
  page = await firstLine(startChild(process.execPath, [path.join(here, '..', 'serve.mjs'), packageDir, '0']));
  const port = await freePort();
  startChild('chromedriver', [`--port=${port}`]);
  driver = `http://127.0.0.1:${port}`;
  await waitFor('chromedriver', async () => fetch(`${driver}/status`).then((r) => r.ok, () => false));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(workDir, 'profile')}`,
    '--autoplay-policy=no-user-gesture-required', '--window-size=1000,1000',
    // The microphone: Chromium's own test source, granted without a prompt.
    '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const created = await call('POST', '/session', {
    capabilities: { alwaysMatch: { browserName: 'chrome', 'goog:chromeOptions': { binary: chromium, args } } },
  });
  session = created.sessionId;
});

after(async () => {
  if (session) await call('DELETE', s('')).catch(() => {});
  for (const child of children) child.kill('SIGTERM');
});

function near(peaks, frequency, tolerance) {
  return peaks.some((p) => Math.abs(p.frequency - frequency) <= tolerance);
}

test('the page finds the tones of an opened WAV file, and loses one to a notch set while it plays', async () => {
  await call('POST', s('/url'), { url: page });
  const input = await call('POST', s('/element'), { using: 'css selector', value: '#file' });
  await call('POST', s(`/element/${Object.values(input)[0]}/value`), { text: wav });
  const state = await waitFor('40 frames', async () => {
    const p = await script('return window.vantorelPage;');
    assert.equal(p.error, null);
    return p.frames >= 40 && p;
  });
  for (const tone of tones) assert.ok(near(state.peaks, tone, 3), `${tone} Hz in ${JSON.stringify(state.peaks)}`);
  assert.equal(state.peaks.filter((p) => p.level > -30).length, 3, JSON.stringify(state.peaks));

  // The controls as a user moves them: a notch at 1250 Hz (slider 598.6 of 1000 on the
  // logarithmic scale from 20 Hz), Q 5.
  const frames = state.frames;
  await script(`
    const set = (id, value) => { const e = document.getElementById(id); e.value = value; e.dispatchEvent(new Event('input')); };
    set('type', 'notch');
    set('frequency', ${(1000 * Math.log(1250 / 20)) / Math.log(1000)});
    set('q', ${(1000 * Math.log(5 / 0.1)) / Math.log(300)});`);
  const notched = await waitFor('frames after the notch', async () => {
    const p = await script('return window.vantorelPage;');
    return p.frames >= frames + 30 && p;
  });
  assert.ok(!near(notched.peaks, 1250, 20), `1250 Hz left in ${JSON.stringify(notched.peaks)}`);
  for (const tone of [440, 3000]) assert.ok(near(notched.peaks, tone, 3), `${tone} Hz in ${JSON.stringify(notched.peaks)}`);

  // The spectrogram in a screenshot: the rows of 440 and 3000 Hz are bright in its newest
  // columns, the 1250 Hz row was bright before the notch and is dark after it, and a row
  // between the tones is dark.
  const box = await script(`const r = document.getElementById('spectrogram').getBoundingClientRect();
    return { x: r.x + 1, y: r.y + 1, width: r.width - 2, height: r.height - 2, dpr: window.devicePixelRatio };`);
  const png = Buffer.from(await call('GET', s('/screenshot')), 'base64');
  writeFileSync(path.join(workDir, 'page.png'), png);
  const shot = decodePng(png);
  // The context runs at the output device's rate, which need not be the file's.
  const rowOf = (f) => Math.round((box.y + (1 - f / (state.sampleRate / 2)) * (box.height - 1)) * box.dpr);
  const brightness = (x, f) => {
    let best = 0;
    for (let dy = -2; dy <= 2; ++dy) best = Math.max(best, shot.at(Math.round(x * box.dpr), rowOf(f) + dy).reduce((a, b) => a + b));
    return best;
  };
  const newest = box.x + box.width - 4;
  const beforeNotch = box.x + box.width - 4 - 2 * (notched.frames - frames) - 20;
  assert.ok(beforeNotch > box.x, 'the spectrogram holds frames from before the notch');
  for (const f of [440, 3000]) assert.ok(brightness(newest, f) > 400, `${f} Hz row at the newest column`);
  assert.ok(brightness(beforeNotch, 1250) > 400, '1250 Hz row before the notch');
  assert.ok(brightness(newest, 1250) < brightness(beforeNotch, 1250) - 150, '1250 Hz row after the notch');
  assert.ok(brightness(newest, 8000) < 150, 'a row between the tones');

  // One block of the worklet, transformed by the module, against the native library.
  const native = execFileSync(rfftBits, { input: state.block.map((b) => b.toString(16)).join('\n') }).toString().trim().split('\n');
  assert.equal(state.spectrum.length, state.block.length + 2);
  assert.deepEqual(state.spectrum.map((b) => b.toString(16).padStart(8, '0')), native);
  console.log(`peaks: ${state.peaks.map((p) => p.frequency.toFixed(2)).join(', ')} Hz; after the notch: ` +
    `${notched.peaks.map((p) => p.frequency.toFixed(2)).join(', ')} Hz; block of ${state.block.length} samples: ` +
    `${native.length} spectrum floats equal to the native bits; screenshot ${path.join(workDir, 'page.png')}`);
});

test('the microphone runs through the same worklet', async () => {
  await call('POST', s('/url'), { url: page });
  const mic = await call('POST', s('/element'), { using: 'css selector', value: '#mic' });
  await call('POST', s(`/element/${Object.values(mic)[0]}/click`), {});
  // Chromium's test source beeps now and then: wait for a frame with a peak.
  const state = await waitFor('a peak from the microphone', async () => {
    const p = await script('return window.vantorelPage;');
    assert.equal(p.error, null);
    return p.peaks.length > 0 && p;
  }, 20);
  const status = await script("return document.getElementById('status').textContent;");
  assert.match(status, /^Playing at \d+ Hz\.$/);
  console.log(`microphone: ${state.frames} frames, peaks ${state.peaks.map((p) => p.frequency.toFixed(1)).join(', ')} Hz`);
});
