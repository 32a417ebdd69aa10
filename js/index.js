// vantorel for JavaScript: the library's WebAssembly build behind functions and classes that
// take and return Float32Arrays. Every argument is checked here before the module sees it;
// a failure the checks did not foresee (an allocation failure, say) comes back from the
// module's recoverable error mode as a VantorelError. The module's memory is managed here:
// functions free what they allocate before they return, filters hold theirs until dispose().
import createVantorelModule from './vantorel-wasm.js';

const m = await createVantorelModule();
m._vtlStart();

const INT32_MAX = 0x7fffffff;
const MAX_FFT_ORDER = 29;
const FFT_FORWARD = 1;
const FFT_INVERSE = 2;
const IIR_TYPE_DIRECT = 1;
const STATUS_NO_MEMORY = -4;

// Record sizes of the C interface on wasm32 (int32_t and pointers of 4 bytes).
const FIR_TAP_STATE_BYTES = 36;
const FIR_DELAY_STATE_BYTES = 12;
const IIR_STATE_BYTES = 28;

/** A failure reported by the library: its status code, the function and its message. */
export class VantorelError extends Error {
  constructor(status, functionName, message) {
    super(`${functionName}: ${message} (status ${status})`);
    this.name = 'VantorelError';
    this.status = status;
    this.functionName = functionName;
  }
}

function cString(ptr) {
  if (ptr === 0) return '';
  // The library's names and messages are ASCII; an AudioWorklet scope has no TextDecoder.
  const bytes = m.HEAPU8;
  let text = '';
  for (let i = ptr; bytes[i] !== 0; ++i) text += String.fromCharCode(bytes[i]);
  return text;
}

// Turns the first report of the last library call into an exception.
function check() {
  if (m._vtlTakeReports() === 0) return;
  throw new VantorelError(m._vtlReportStatus(), cString(m._vtlReportFunction()), cString(m._vtlReportMessage()));
}

function alloc(bytes, fn) {
  const ptr = m._malloc(Math.max(bytes, 4));
  if (ptr === 0) throw new VantorelError(STATUS_NO_MEMORY, fn, `no memory for ${bytes} bytes`);
  return ptr;
}

// Runs body with fresh blocks of the given byte sizes and frees them afterwards, whatever
// body does. Views of the heap are taken inside body: an allocation may grow the memory,
// which replaces them.
function withBlocks(fn, sizes, body) {
  const ptrs = [];
  try {
    for (const bytes of sizes) ptrs.push(alloc(bytes, fn));
    return body(...ptrs);
  } finally {
    for (const ptr of ptrs) m._free(ptr);
  }
}

function put(ptr, values) {
  m.HEAPF32.set(values, ptr >> 2);
}

function take(ptr, length) {
  return m.HEAPF32.slice(ptr >> 2, (ptr >> 2) + length);
}

function needFloats(value, fn, name) {
  if (!(value instanceof Float32Array)) {
    throw new TypeError(`${fn}: ${name} must be a Float32Array, got ${describe(value)}`);
  }
  if (value.length > INT32_MAX) throw new RangeError(`${fn}: ${name} has more than 2^31 - 1 elements`);
}

function needInteger(value, fn, name, min, max) {
  if (typeof value !== 'number') throw new TypeError(`${fn}: ${name} must be a number, got ${describe(value)}`);
  if (!Number.isInteger(value) || value < min || value > max) {
    throw new RangeError(`${fn}: ${name} must be an integer from ${min} to ${max}, got ${value}`);
  }
}

function needNumber(value, fn, name) {
  if (typeof value !== 'number') throw new TypeError(`${fn}: ${name} must be a number, got ${describe(value)}`);
}

// Coefficients may come as any array-like of numbers; they are stored as floats.
function coefficients(values, fn, name) {
  if (values === null || typeof values !== 'object' || typeof values.length !== 'number') {
    throw new TypeError(`${fn}: ${name} must be an array of numbers, got ${describe(values)}`);
  }
  const out = new Float32Array(values.length);
  for (let i = 0; i < values.length; ++i) {
    if (typeof values[i] !== 'number') {
      throw new TypeError(`${fn}: ${name}[${i}] must be a number, got ${describe(values[i])}`);
    }
    out[i] = values[i];
  }
  return out;
}

function describe(value) {
  if (value === null) return 'null';
  if (typeof value === 'object') return value.constructor ? value.constructor.name : 'object';
  return typeof value;
}

function needOutput(out, length, fn) {
  if (out === undefined) return new Float32Array(length);
  needFloats(out, fn, 'out');
  if (out.length !== length) throw new RangeError(`${fn}: out must hold ${length} floats, got ${out.length}`);
  return out;
}

// ---- FFT ----------------------------------------------------------------------------------

function fftOrder(n, fn, what) {
  const order = Math.log2(n);
  if (!Number.isInteger(order) || order > MAX_FFT_ORDER) {
    throw new RangeError(`${fn}: ${what} must be a power of two from 1 to 2^${MAX_FFT_ORDER}, got ${n}`);
  }
  return order;
}

// The floats of the CCS spectrum of N samples: bins 0..N/2, N + 2 floats (2 for N = 1).
const spectrumLength = (n) => (n === 1 ? 2 : n + 2);

/**
 * The spectrum of a real signal of N = 2^order samples in the CCS layout: N + 2 floats (2 for
 * N = 1), Re X[k] at 2k and Im X[k] at 2k + 1 for k = 0..N/2, unscaled. Written into `out`
 * when given (of that length), else into a new array.
 */
export function rfft(signal, out) {
  needFloats(signal, 'rfft', 'signal');
  const n = signal.length;
  const order = fftOrder(n, 'rfft', 'signal length');
  const result = needOutput(out, spectrumLength(n), 'rfft');
  return withBlocks('rfft', [spectrumLength(n) * 4], (p) => {
    put(p, signal);
    m._zelsRealFft(p, order, FFT_FORWARD);
    check();
    result.set(m.HEAPF32.subarray(p >> 2, (p >> 2) + result.length));
    return result;
  });
}

/**
 * The real signal of a CCS spectrum of N + 2 floats (N = 2^order; 2 floats for N = 1),
 * scaled by 1/N, so that irfft(rfft(x)) gives x back up to rounding. Im X[0] and Im X[N/2]
 * are not read. Written into `out` when given (of N floats), else into a new array.
 */
export function irfft(spectrum, out) {
  needFloats(spectrum, 'irfft', 'spectrum');
  const n = spectrum.length === 2 ? 1 : spectrum.length - 2;
  const order = Math.log2(n);
  if (!Number.isInteger(order) || order > MAX_FFT_ORDER || spectrumLength(n) !== spectrum.length) {
    throw new RangeError(`irfft: spectrum must hold N + 2 floats for N = 2^order (2 to 2^${MAX_FFT_ORDER}) or 2 for N = 1, got ${spectrum.length}`);
  }
  const result = needOutput(out, n, 'irfft');
  return withBlocks('irfft', [spectrumLength(n) * 4], (p) => {
    put(p, spectrum);
    m._zelsCcsFft(p, order, FFT_INVERSE);
    check();
    result.set(m.HEAPF32.subarray(p >> 2, (p >> 2) + n));
    return result;
  });
}

// ---- Vector operations -----------------------------------------------------------------

// Runs an in-place kernel kernel(ptr, len) on a copy of x.
function inPlace(fn, x, kernel) {
  needFloats(x, fn, 'x');
  if (x.length === 0) return new Float32Array(0);
  return withBlocks(fn, [x.length * 4], (p) => {
    put(p, x);
    kernel(p, x.length);
    check();
    return take(p, x.length);
  });
}

/** |x[i]|: the sign bit cleared, NaN payloads kept. */
export function abs(x) {
  return inPlace('abs', x, (p, n) => m._zelsbAbs1(p, n));
}

/**
 * The elements beyond `level` replaced by `level`: above it for mode 'greater' (the
 * default), below it for mode 'less'.
 */
export function threshold(x, level, mode = 'greater') {
  needNumber(level, 'threshold', 'level');
  if (mode !== 'greater' && mode !== 'less') {
    throw new RangeError(`threshold: mode must be 'greater' or 'less', got ${String(mode)}`);
  }
  return inPlace('threshold', x, (p, n) => m._zelsbThresh1(p, n, level, mode === 'greater' ? 1 : 0));
}

/** factor * x[i], one float product per element. */
export function scale(x, factor) {
  needNumber(factor, 'scale', 'factor');
  return inPlace('scale', x, (p, n) => m._zelsbMpy1(factor, p, n));
}

/**
 * Square roots by the library's fast kernel (within one unit in the last place for normal
 * inputs). The library counts an element with its sign bit set (-0.0 and negative NaNs
 * too) as a failure, so such an element is refused here.
 */
export function sqrt(x) {
  needFloats(x, 'sqrt', 'x');
  const patterns = new Int32Array(x.buffer, x.byteOffset, x.length);
  const negative = patterns.findIndex((bits) => bits < 0);
  if (negative >= 0) throw new RangeError(`sqrt: x[${negative}] has its sign bit set (${x[negative]})`);
  return inPlace('sqrt', x, (p, n) => m._zelsbSqrt1(p, n));
}

/** Natural logarithms. */
export function ln(x) {
  needFloats(x, 'ln', 'x');
  if (x.length === 0) return new Float32Array(0);
  return withBlocks('ln', [x.length * 4, x.length * 4], (src, dst) => {
    put(src, x);
    m._zelsbLn2(src, dst, x.length);
    check();
    return take(dst, x.length);
  });
}

/** Magnitudes and phases of complex values given interleaved (re, im, re, im, ...). */
export function cartToPolar(z) {
  needFloats(z, 'cartToPolar', 'z');
  if (z.length % 2 !== 0) throw new RangeError(`cartToPolar: z must hold (re, im) pairs, got ${z.length} floats`);
  const n = z.length / 2;
  if (n === 0) return { magnitude: new Float32Array(0), phase: new Float32Array(0) };
  return withBlocks('cartToPolar', [n * 8, n * 4, n * 4], (src, mag, phase) => {
    put(src, z);
    m._zelcbCartToPolar(src, mag, phase, n);
    check();
    return { magnitude: take(mag, n), phase: take(phase, n) };
  });
}

/** Interleaved complex values (re, im, ...) from magnitudes and phases of one length. */
export function polarToCart(magnitude, phase) {
  needFloats(magnitude, 'polarToCart', 'magnitude');
  needFloats(phase, 'polarToCart', 'phase');
  if (magnitude.length !== phase.length) {
    throw new RangeError(`polarToCart: magnitude and phase differ in length (${magnitude.length}, ${phase.length})`);
  }
  const n = magnitude.length;
  if (n === 0) return new Float32Array(0);
  return withBlocks('polarToCart', [n * 4, n * 4, n * 8], (mag, ph, dst) => {
    put(mag, magnitude);
    put(ph, phase);
    m._zelcbPolarToCart(mag, ph, dst, n);
    check();
    return take(dst, 2 * n);
  });
}

// ---- Up- and down-sampling -------------------------------------------------------------

/** Zero insertion: signal[k] at position phase + k * factor of signal.length * factor outputs. */
export function upsample(signal, factor, phase = 0) {
  needFloats(signal, 'upsample', 'signal');
  needInteger(factor, 'upsample', 'factor', 1, INT32_MAX);
  needInteger(phase, 'upsample', 'phase', 0, factor - 1);
  const n = signal.length;
  if (n * factor > INT32_MAX) throw new RangeError(`upsample: ${n} * ${factor} outputs exceed 2^31 - 1`);
  if (n === 0) return new Float32Array(0);
  return withBlocks('upsample', [n * 4, n * factor * 4, 4, 4], (src, dst, dstLen, phasePtr) => {
    put(src, signal);
    m.HEAP32[phasePtr >> 2] = phase;
    m._zelsUpSample(src, n, dst, dstLen, factor, phasePtr);
    check();
    return take(dst, m.HEAP32[dstLen >> 2]);
  });
}

/** Every factor-th sample from index phase on: ceil((length - phase) / factor) outputs. */
export function downsample(signal, factor, phase = 0) {
  needFloats(signal, 'downsample', 'signal');
  needInteger(factor, 'downsample', 'factor', 1, INT32_MAX);
  needInteger(phase, 'downsample', 'phase', 0, factor - 1);
  const n = signal.length;
  if (n === 0) return new Float32Array(0);
  return withBlocks('downsample', [n * 4, n * 4, 4, 4], (src, dst, dstLen, phasePtr) => {
    put(src, signal);
    m.HEAP32[phasePtr >> 2] = phase;
    m._zelsDownSample(src, n, dst, dstLen, factor, phasePtr);
    check();
    return take(dst, m.HEAP32[dstLen >> 2]);
  });
}

// ---- Filters -----------------------------------------------------------------------------

// A filter's module memory is released by dispose(), or, should a user forget that, once
// the filter object is garbage.
const released = new FinalizationRegistry((release) => release());

class Filter {
  #release;
  #token = {};

  constructor(release) {
    this.#release = release;
    released.register(this, release, this.#token);
  }

  /** Releases the filter's module memory; the filter cannot be used afterwards. */
  dispose() {
    if (this.#release === null) return;
    released.unregister(this.#token);
    const release = this.#release;
    this.#release = null;
    release();
  }

  get disposed() {
    return this.#release === null;
  }

  _live(fn) {
    if (this.#release === null) throw new Error(`${this.constructor.name}.${fn}: the filter was disposed`);
  }

  // Runs one block through kernel(inPtr, outPtr, n).
  _run(fn, block, out, kernel) {
    this._live(fn);
    needFloats(block, `${this.constructor.name}.${fn}`, 'block');
    const n = block.length;
    const result = needOutput(out, n, `${this.constructor.name}.${fn}`);
    if (n === 0) return result;
    return withBlocks(fn, [n * 4, n * 4], (src, dst) => {
      put(src, block);
      kernel(src, dst, n);
      check();
      result.set(m.HEAPF32.subarray(dst >> 2, (dst >> 2) + n));
      return result;
    });
  }
}

// The library's IIR filter object: a record in module memory that owns its coefficient copy
// and delay line from set-up to zelIirFree.
// For complex samples (interleaved re, im) the real and imaginary parts are filtered apart
// with the same real coefficients, and every delay value is a (re, im) pair.
class IirObject extends Filter {
  #state;
  #complex;

  constructor(fn, taps, complex, setUp) {
    const state = alloc(IIR_STATE_BYTES, fn);
    m.HEAPU8.fill(0, state, state + IIR_STATE_BYTES);
    try {
      withBlocks(fn, [taps.length * 4], (p) => {
        put(p, taps);
        setUp(p, state);
        check();
      });
    } catch (e) {
      m._free(state);
      throw e;
    }
    super(() => {
      m._zelIirFree(state);
      m._vtlTakeReports();
      m._free(state);
    });
    this.#state = state;
    this.#complex = complex;
  }

  /** Whether the filter takes complex samples, interleaved (re, im). */
  get complex() {
    return this.#complex;
  }

  /** Filters one block; the filter's state carries over to the next block. */
  process(block, out) {
    if (!this.#complex) return this._run('process', block, out, (src, dst, n) => m._zelsbIir(this.#state, src, dst, n));
    if (block instanceof Float32Array && block.length % 2 !== 0) {
      throw new RangeError(`${this.constructor.name}.process: complex samples come as (re, im) pairs, got ${block.length} floats`);
    }
    return this._run('process', block, out, (src, dst, n) => m._zelcsbIir(this.#state, src, dst, n / 2));
  }

  // The delay line's floats: one per delay value, two for complex samples.
  #stateLength() {
    return m._vtlIirOrder(this.#state) * (this.#complex ? 2 : 1);
  }

  /** Clears the delay line: the next block starts from rest. */
  reset() {
    this._live('reset');
    const line = m._vtlIirDelayLine(this.#state);
    m.HEAPF32.fill(0, line >> 2, (line >> 2) + this.#stateLength());
  }

  /** A copy of the delay line. */
  get state() {
    this._live('state');
    return take(m._vtlIirDelayLine(this.#state), this.#stateLength());
  }

  set state(values) {
    this._live('state');
    const fn = `${this.constructor.name}.state`;
    needFloats(values, fn, 'state');
    const length = this.#stateLength();
    if (values.length !== length) throw new RangeError(`${fn}: the state holds ${length} floats, got ${values.length}`);
    put(m._vtlIirDelayLine(this.#state), values);
  }
}

function complexOption(options, fn) {
  if (options === null || typeof options !== 'object') throw new TypeError(`${fn}: options must be an object, got ${describe(options)}`);
  const { complex = false } = options;
  if (typeof complex !== 'boolean') throw new TypeError(`${fn}: complex must be a boolean, got ${describe(complex)}`);
  return complex;
}

function needNonzero(value, fn, what) {
  if (value === 0 || Number.isNaN(value)) throw new RangeError(`${fn}: ${what} must be nonzero and not NaN, got ${value}`);
}

/**
 * A cascade of biquad sections, given as 6 numbers per section: b0 b1 b2 a0 a1 a2 for
 * (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2). Each section's b0 and a0 must be
 * nonzero. The state is w1, w2 of each section. With { complex: true } it filters complex
 * samples, interleaved (re, im).
 */
export class BiquadFilter extends IirObject {
  constructor(sections, options = {}) {
    const fn = 'BiquadFilter';
    const complex = complexOption(options, fn);
    const flat = Array.isArray(sections) && sections.length > 0 && typeof sections[0] === 'object' ? sections.flat() : sections;
    const taps = coefficients(flat, fn, 'sections');
    if (taps.length === 0 || taps.length % 6 !== 0) {
      throw new RangeError(`${fn}: sections must hold 6 coefficients per section, got ${taps.length}`);
    }
    const numQuads = taps.length / 6;
    if (numQuads > INT32_MAX / 2) throw new RangeError(`${fn}: too many sections (${numQuads})`);
    for (let s = 0; s < numQuads; ++s) {
      needNonzero(taps[6 * s], fn, `b0 of section ${s}`);
      needNonzero(taps[6 * s + 3], fn, `a0 of section ${s}`);
    }
    const setUp = complex ? m._zelcsIirInitBq : m._zelsIirInitBq;
    super(fn, taps, complex, (p, state) => setUp(IIR_TYPE_DIRECT, p, numQuads, state));
    this.sections = numQuads;
  }
}

/**
 * A direct-form IIR filter (b0 + b1 z^-1 + ... + bN z^-N) / (a0 + a1 z^-1 + ... + aN z^-N);
 * the shorter of b and a is padded with zeros. a[0] must be nonzero. With { complex: true }
 * it filters complex samples, interleaved (re, im).
 */
export class IirFilter extends IirObject {
  constructor(b, a, options = {}) {
    const fn = 'IirFilter';
    const complex = complexOption(options, fn);
    const num = coefficients(b, fn, 'b');
    const den = coefficients(a, fn, 'a');
    if (den.length === 0) throw new RangeError(`${fn}: a must hold at least a[0]`);
    needNonzero(den[0], fn, 'a[0]');
    const order = Math.max(num.length, den.length) - 1;
    if (order > (INT32_MAX - 2) / 2) throw new RangeError(`${fn}: order ${order} is too large`);
    const taps = new Float32Array(2 * order + 2);
    taps.set(num, 0);
    taps.set(den, order + 1);
    const setUp = complex ? m._zelcsIirInit : m._zelsIirInit;
    super(fn, taps, complex, (p, state) => setUp(IIR_TYPE_DIRECT, p, order, state));
    this.order = order;
  }
}

/**
 * An FIR filter y[n] = sum over k of taps[k] * x[n - k]; the state is the last taps.length - 1
 * inputs, oldest first.
 *
 * With options { up: U, down: D, upPhase, downPhase } it changes the rate by U / D in one
 * pass: zero insertion to U times the rate (input q at point upPhase + q U), the filter at
 * that rate and every D-th output kept (output i at point downPhase + i D), without the
 * products of the inserted zeros. Blocks then hold a multiple of D inputs and give U outputs
 * per D inputs; the state is the last ceil(taps.length / U) inputs, oldest first.
 */
export class FirFilter extends Filter {
  #tapState;
  #delayState;
  #length;
  #up;
  #down;
  #history;

  constructor(taps, options = {}) {
    const fn = 'FirFilter';
    const t = coefficients(taps, fn, 'taps');
    const n = t.length;
    if (n === 0) throw new RangeError(`${fn}: taps must hold at least one coefficient`);
    if (n > INT32_MAX) throw new RangeError(`${fn}: more than 2^31 - 1 taps`);
    if (options === null || typeof options !== 'object') throw new TypeError(`${fn}: options must be an object, got ${describe(options)}`);
    const { up = 1, down = 1, upPhase = 0, downPhase = 0 } = options;
    needInteger(up, fn, 'up', 1, INT32_MAX);
    needInteger(down, fn, 'down', 1, INT32_MAX);
    needInteger(upPhase, fn, 'upPhase', 0, up - 1);
    needInteger(downPhase, fn, 'downPhase', 0, down - 1);
    const multiRate = up !== 1 || down !== 1 || upPhase !== 0 || downPhase !== 0;
    const block = alloc(FIR_TAP_STATE_BYTES + FIR_DELAY_STATE_BYTES + 8 * n, fn);
    const tapState = block;
    const delayState = block + FIR_TAP_STATE_BYTES;
    const tapArray = delayState + FIR_DELAY_STATE_BYTES;
    const delayLine = tapArray + 4 * n;
    put(tapArray, t);
    m._zelsFirlInit(tapArray, n, tapState);
    if (multiRate) {
      // upFactor, upPhase, downFactor, downPhase, multiRate: the record's fields 2 to 6.
      m.HEAP32.set([up, upPhase, down, downPhase, 1], (tapState >> 2) + 2);
    }
    m._zelsFirlInitDlyl(tapState, delayLine, delayState);
    m._zelsFirlSetDlyl(tapState, 0, delayState);
    try {
      check();
    } catch (e) {
      m._free(block);
      throw e;
    }
    super(() => m._free(block));
    this.#tapState = tapState;
    this.#delayState = delayState;
    this.#length = n;
    this.#up = up;
    this.#down = down;
    this.#history = multiRate ? Math.ceil(n / up) : n - 1;
  }

  get length() {
    return this.#length;
  }

  /**
   * Filters one block; the last inputs carry over to the next block. With a rate change the
   * block holds a multiple of `down` inputs and the output `up` samples per `down` inputs.
   */
  process(block, out) {
    if (this.#up === 1 && this.#down === 1 && this.#history === this.#length - 1) {
      return this._run('process', block, out, (src, dst, n) => m._zelsbFirl(this.#tapState, this.#delayState, src, dst, n));
    }
    this._live('process');
    const fn = 'FirFilter.process';
    needFloats(block, fn, 'block');
    if (block.length % this.#down !== 0) {
      throw new RangeError(`${fn}: block must hold a multiple of ${this.#down} inputs, got ${block.length}`);
    }
    const periods = block.length / this.#down;
    const outputs = periods * this.#up;
    if (outputs > INT32_MAX) throw new RangeError(`${fn}: ${outputs} outputs exceed 2^31 - 1`);
    const result = needOutput(out, outputs, fn);
    if (periods === 0) return result;
    return withBlocks(fn, [block.length * 4, outputs * 4], (src, dst) => {
      put(src, block);
      m._zelsbFirl(this.#tapState, this.#delayState, src, dst, periods);
      check();
      result.set(m.HEAPF32.subarray(dst >> 2, (dst >> 2) + outputs));
      return result;
    });
  }

  /** New coefficients of the same length; the state is kept. */
  setTaps(taps) {
    this._live('setTaps');
    const t = coefficients(taps, 'FirFilter.setTaps', 'taps');
    if (t.length !== this.#length) throw new RangeError(`FirFilter.setTaps: the filter has ${this.#length} taps, got ${t.length}`);
    withBlocks('FirFilter.setTaps', [t.length * 4], (p) => {
      put(p, t);
      m._zelsFirlSetTaps(p, this.#tapState);
      check();
    });
  }

  /** Clears the past inputs. */
  reset() {
    this._live('reset');
    m._zelsFirlSetDlyl(this.#tapState, 0, this.#delayState);
    check();
  }

  get state() {
    this._live('state');
    const line = m.HEAP32[this.#delayState >> 2];
    return take(line, this.#history).reverse();
  }

  set state(history) {
    this._live('state');
    const fn = 'FirFilter.state';
    needFloats(history, fn, 'state');
    if (history.length !== this.#history) {
      throw new RangeError(`${fn}: the state holds ${this.#history} floats, got ${history.length}`);
    }
    if (history.length === 0) return;
    withBlocks(fn, [history.length * 4], (p) => {
      put(p, history);
      m._zelsFirlSetDlyl(this.#tapState, p, this.#delayState);
      check();
    });
  }
}

// ---- Biquad design --------------------------------------------------------------------

const BIQUAD_TYPES = ['lowpass', 'highpass', 'bandpass', 'notch', 'peaking'];

/**
 * One biquad section [b0, b1, b2, a0, a1, a2] of the common audio designs (low-pass,
 * high-pass, band-pass with unit peak, notch, peaking with gainDb) at `frequency` Hz of a
 * `sampleRate`, with quality factor q.
 */
export function biquadDesign(type, frequency, q, sampleRate, gainDb = 0) {
  const fn = 'biquadDesign';
  if (!BIQUAD_TYPES.includes(type)) throw new RangeError(`${fn}: type must be one of ${BIQUAD_TYPES.join(', ')}, got ${String(type)}`);
  for (const [name, v] of [['frequency', frequency], ['q', q], ['sampleRate', sampleRate], ['gainDb', gainDb]]) {
    needNumber(v, fn, name);
    if (!Number.isFinite(v)) throw new RangeError(`${fn}: ${name} must be finite, got ${v}`);
  }
  if (!(sampleRate > 0)) throw new RangeError(`${fn}: sampleRate must be positive, got ${sampleRate}`);
  if (!(frequency > 0 && frequency < sampleRate / 2)) {
    throw new RangeError(`${fn}: frequency must lie between 0 and sampleRate / 2, got ${frequency}`);
  }
  if (!(q > 0)) throw new RangeError(`${fn}: q must be positive, got ${q}`);
  const w = (2 * Math.PI * frequency) / sampleRate;
  const cosW = Math.cos(w);
  const alpha = Math.sin(w) / (2 * q);
  const A = Math.pow(10, gainDb / 40);
  switch (type) {
    case 'lowpass':
      return [(1 - cosW) / 2, 1 - cosW, (1 - cosW) / 2, 1 + alpha, -2 * cosW, 1 - alpha];
    case 'highpass':
      return [(1 + cosW) / 2, -(1 + cosW), (1 + cosW) / 2, 1 + alpha, -2 * cosW, 1 - alpha];
    case 'bandpass':
      return [alpha, 0, -alpha, 1 + alpha, -2 * cosW, 1 - alpha];
    case 'notch':
      return [1, -2 * cosW, 1, 1 + alpha, -2 * cosW, 1 - alpha];
    default:
      return [1 + alpha * A, -2 * cosW, 1 - alpha * A, 1 + alpha / A, -2 * cosW, 1 - alpha / A];
  }
}

/** The module's heap: its size and the bytes held by allocated blocks. */
export function memoryStats() {
  return { heapBytes: m.HEAPU8.length, inUseBytes: m._vtlHeapInUse() };
}
