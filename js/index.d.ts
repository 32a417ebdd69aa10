// Type declarations of the vantorel package.

/** A failure reported by the library, for what the package's own checks did not foresee. */
export class VantorelError extends Error {
  /** The library's status code, e.g. -4 (out of memory). */
  readonly status: number;
  /** The library function, or the package function, that reported it. */
  readonly functionName: string;
}

/**
 * The spectrum of a real signal of N = 2^order samples (order 0 to 29) in the CCS layout:
 * N + 2 floats (2 for N = 1), Re X[k] at 2k and Im X[k] at 2k + 1 for k = 0..N/2, unscaled.
 * Written into `out` when given (of that length), else into a new array.
 * @throws TypeError when signal is not a Float32Array; RangeError when its length is not a power of two.
 */
export function rfft(signal: Float32Array, out?: Float32Array): Float32Array;

/**
 * The real signal of N samples from a CCS spectrum of N + 2 floats (2 for N = 1), scaled by 1/N:
 * irfft(rfft(x)) gives x back up to rounding. Im X[0] and Im X[N/2] are not read.
 */
export function irfft(spectrum: Float32Array, out?: Float32Array): Float32Array;

/** |x[i]| as bit patterns: the sign bit cleared, NaN payloads kept. */
export function abs(x: Float32Array): Float32Array;
/** The elements above (mode 'greater', the default) or below (mode 'less') level replaced by level. */
export function threshold(x: Float32Array, level: number, mode?: 'greater' | 'less'): Float32Array;
/** factor * x[i], one float product per element. */
export function scale(x: Float32Array, factor: number): Float32Array;
/** Square roots by the library's fast kernel: within one unit in the last place for positive normal inputs. */
export function sqrt(x: Float32Array): Float32Array;
/** Natural logarithms. */
export function ln(x: Float32Array): Float32Array;
/** Magnitudes and phases of complex values given interleaved as (re, im) pairs. */
export function cartToPolar(z: Float32Array): { magnitude: Float32Array; phase: Float32Array };
/** Interleaved (re, im) pairs from magnitudes and phases of one length. */
export function polarToCart(magnitude: Float32Array, phase: Float32Array): Float32Array;

/** Zero insertion: signal[k] at position phase + k * factor of signal.length * factor outputs (0 <= phase < factor). */
export function upsample(signal: Float32Array, factor: number, phase?: number): Float32Array;
/** signal[phase], signal[phase + factor], ...: every factor-th sample (0 <= phase < factor). */
export function downsample(signal: Float32Array, factor: number, phase?: number): Float32Array;

/** What every filter offers. Its module memory is held until dispose() (or until the filter is garbage). */
declare abstract class Filter {
  /**
   * Filters one block into `out` (a new array when left out, else one of the block's
   * length) and returns it; the state carries over to the next block.
   */
  process(block: Float32Array, out?: Float32Array): Float32Array;
  /** Clears the state: the next block starts from rest. */
  reset(): void;
  /** A copy of the filter's memory; assigning writes it back (same length). */
  get state(): Float32Array;
  set state(values: Float32Array);
  /** Releases the module memory; later calls throw. */
  dispose(): void;
  readonly disposed: boolean;
}

/**
 * A cascade of biquad sections, 6 numbers per section, b0 b1 b2 a0 a1 a2, for
 * (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2); a flat array or one array per
 * section. Every b0 and a0 must be nonzero. The state holds w1, w2 of each section.
 * Samples go two at a time, so a different split into blocks may change the last bits.
 */
export class BiquadFilter extends Filter {
  constructor(sections: ArrayLike<number> | ArrayLike<number>[], options?: { complex?: boolean });
  readonly sections: number;
  /** With { complex: true }: blocks of complex samples, interleaved (re, im), and a state of (re, im) pairs. */
  readonly complex: boolean;
}

/**
 * A direct-form IIR filter (b0 + ... + bN z^-N) / (a0 + ... + aN z^-N); the shorter of b
 * and a is padded with zeros, a[0] must be nonzero. The state holds N floats.
 */
export class IirFilter extends Filter {
  constructor(b: ArrayLike<number>, a: ArrayLike<number>, options?: { complex?: boolean });
  readonly order: number;
  /** With { complex: true }: blocks of complex samples, interleaved (re, im), and a state of (re, im) pairs. */
  readonly complex: boolean;
}

/** The rate change of a FirFilter. */
export interface FirRateOptions {
  /** Interpolation factor U >= 1 (default 1). */
  up?: number;
  /** Decimation factor D >= 1 (default 1). */
  down?: number;
  /** Where input 0 lands on the U-times finer grid, 0 <= upPhase < U (default 0). */
  upPhase?: number;
  /** Where output 0 is taken on that grid, 0 <= downPhase < D (default 0). */
  downPhase?: number;
}

/**
 * An FIR filter y[n] = sum of taps[k] * x[n - k]; the state is the last taps.length - 1
 * inputs, oldest first. With `up`/`down` it changes the rate by up / down in one pass (zero
 * insertion, the filter, every down-th output kept, without the zeros' products): blocks
 * hold a multiple of `down` inputs and give `up` outputs per `down` inputs, and the state is
 * the last ceil(taps.length / up) inputs.
 */
export class FirFilter extends Filter {
  constructor(taps: ArrayLike<number>, options?: FirRateOptions);
  readonly length: number;
  /** New coefficients of the same length; the state is kept. */
  setTaps(taps: ArrayLike<number>): void;
}

export type BiquadType = 'lowpass' | 'highpass' | 'bandpass' | 'notch' | 'peaking';

/** One section [b0, b1, b2, a0, a1, a2] of the common audio biquads (gainDb for 'peaking'). */
export function biquadDesign(
  type: BiquadType,
  frequency: number,
  q: number,
  sampleRate: number,
  gainDb?: number,
): [number, number, number, number, number, number];

/** The module's heap size and the bytes held by allocated blocks. */
export function memoryStats(): { heapBytes: number; inUseBytes: number };
