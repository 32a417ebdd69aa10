// Correctly rounded float sine, cosine and arctangent: a double evaluation with a known
// error bound, a test whether that bound can change the float rounding, and a
// double-double evaluation for the rare values that lie too close to a rounding boundary.
#include "core/trig.h"

#include <stddef.h>

#include "core/bits.h"

namespace vantorel {

namespace {

// ---- Double-double arithmetic: a value hi + lo with |lo| <= ulp(hi)/2. Every step is
// exact or correct to about 2^-104 relative in IEEE double with rounding to nearest; no
// fused multiply-add is needed (products are split into halves).

struct DD {
    double hi;
    double lo;
};

inline DD fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

inline DD twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline DD split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

inline DD twoProd(double a, double b) {
    const double p = a * b;
    const DD as = split(a), bs = split(b);
    return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

inline DD neg(DD a) { return {-a.hi, -a.lo}; }

DD add(DD a, DD b) {
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(s.hi, s.lo + t.lo);
}

DD addD(DD a, double b) {
    const DD s = twoSum(a.hi, b);
    return fastTwoSum(s.hi, s.lo + a.lo);
}

DD mul(DD a, DD b) {
    const DD p = twoProd(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD mulD(DD a, double b) {
    const DD p = twoProd(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

// a / d for a double d whose products with a quotient are exact in two parts.
DD divD(DD a, double d) {
    const double q = a.hi / d;
    const DD p = twoProd(q, d);
    return fastTwoSum(q, (((a.hi - p.hi) - p.lo) + a.lo) / d);
}

DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    const DD r1 = add(a, neg(mulD(b, q1)));
    const double q2 = r1.hi / b.hi;
    const DD r2 = add(r1, neg(mulD(b, q2)));
    return addD(fastTwoSum(q1, q2), r2.hi / b.hi);
}

// ---- Rounding to float.

// 2^e as a double, for -1022 <= e <= 1023.
inline double pow2(int e) {
    const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

inline double absD(double v) { return v < 0 ? -v : v; }

// The neighbour of a finite nonzero double one unit in the last place nearer to zero
// (towardZero) or farther from it.
inline double nudged(double v, bool towardZero) {
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    bits = towardZero ? bits - 1 : bits + 1;
    memcpy(&v, &bits, sizeof v);
    return v;
}

// The fast path's test: y is within e of the exact value (e a little larger than the
// proven bound, so that rounding y - e and y + e to double cannot cross a float rounding
// boundary towards y); when both ends round to the same float, so does the exact value.
// A zero y (e is then 0) keeps its sign.
inline bool decided(double y, double e, uint32_t& bits) {
    if (y == 0) {
        bits = bitsOf(static_cast<float>(y));
        return true;
    }
    const uint32_t lo = bitsOf(static_cast<float>(y - e));
    bits = bitsOf(static_cast<float>(y + e));
    return lo == bits;
}

// The float nearest to v when every value within err of v rounds to it. v.hi is rounded to
// float first; the exact distance of v from that float, against the half gaps to its
// neighbours, tells whether v stays with it or passes over to a neighbour.
bool roundedDD(DD v, double err, uint32_t& bits) {
    if (v.hi == 0) {
        bits = bitsOf(static_cast<float>(v.hi));
        return true;
    }
    const float f = static_cast<float>(v.hi);
    const uint32_t fb = bitsOf(f);
    const uint32_t magBits = fb & ~kSignBit;
    if (magBits >= 0x7F800000u) return false;
    // v.hi - f is exact (the two are within a float gap); the sum adds one rounding.
    double d = (v.hi - static_cast<double>(f)) + v.lo;
    if (v.hi < 0) d = -d;  // distance away from zero
    const int32_t biased = static_cast<int32_t>(magBits >> 23);
    const double gap = pow2((biased > 1 ? biased : 1) - 150);
    const bool gapHalvesBelow = (magBits & 0x7FFFFFu) == 0 && biased > 1;
    const double up = gap / 2, down = gapHalvesBelow ? gap / 4 : gap / 2;
    const double tol = err + absD(d) * 0x1p-52;
    if (d + tol < up && d - tol > -down) {
        bits = fb;
    } else if (d - tol > up && d + tol < up + gap) {
        bits = fb + 1;
    } else if (magBits != 0 && d + tol < -down && d - tol > -down - (gapHalvesBelow ? gap / 2 : gap)) {
        bits = fb - 1;
    } else {
        return false;
    }
    return true;
}

// The accurate path's result. Its error bound (2^-90 relative) is far below any distance
// from a rounding boundary met so far; should a value ever lie closer, the nearest float
// to the double-double value is returned.
uint32_t roundAccurate(DD v) {
    uint32_t bits;
    if (roundedDD(v, absD(v.hi) * 0x1p-90, bits) || roundedDD(v, 0.0, bits)) return bits;
    return bitsOf(static_cast<float>(v.hi));
}

// ---- Sine and cosine near zero.

// Taylor polynomials, exact up to 2^-62 relative for |x| <= 0.8 (the first omitted term
// bounds the alternating tail).
constexpr double kSin[] = {-0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
                           0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                           -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49};
constexpr double kCos[] = {-0x1p-1,
                           0x1.5555555555555p-5,
                           -0x1.6c16c16c16c17p-10,
                           0x1.a01a01a01a01ap-16,
                           -0x1.27e4fb7789f5cp-22,
                           0x1.1eed8eff8d898p-29,
                           -0x1.93974a8c07c9dp-37,
                           0x1.ae7f3e733b81fp-45,
                           -0x1.6827863b97d97p-53};

// sin(x) = x + x z P(z), z = x^2, P evaluated by Estrin's scheme (pairs of terms, then
// pairs of pairs) for a short chain of dependent operations. x z P is at most 0.11 |x| and
// carries a few roundings, the final sum one more: within 3 ulp of double of sin(x).
inline double sinPoly(double x) {
    const double z = x * x, z2 = z * z, z4 = z2 * z2;
    const double p = ((kSin[0] + kSin[1] * z) + z2 * (kSin[2] + kSin[3] * z)) +
                     z4 * ((kSin[4] + kSin[5] * z) + z2 * (kSin[6] + kSin[7] * z));
    return x + x * z * p;
}

// cos(x) = 1 + z C(z), C by Estrin's scheme; z C is at most 0.33 in size and cos(x) at
// least 0.69, so the result is within 3 ulp of double of cos(x).
inline double cosPoly(double x) {
    const double z = x * x, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const double c = ((kCos[0] + kCos[1] * z) + z2 * (kCos[2] + kCos[3] * z)) +
                     z4 * ((kCos[4] + kCos[5] * z) + z2 * (kCos[6] + kCos[7] * z)) + z8 * kCos[8];
    return 1.0 + z * c;
}

// sin(r) and cos(r) in double-double for |r| <= 0.8, as nested Taylor series:
// sin = r (1 - z/(2*3) (1 - z/(4*5) (...))), cos = 1 - z/(1*2) (1 - z/(3*4) (...)),
// up to r^29 and r^30 (omitted terms below 2^-108 relative).
void sinCosDD(DD r, DD& s, DD& c) {
    const DD z = mul(r, r);
    DD as = {1.0, 0.0};
    for (int n = 14; n >= 1; --n) as = addD(neg(divD(mul(as, z), (2.0 * n) * (2.0 * n + 1))), 1.0);
    s = mul(r, as);
    DD ac = {1.0, 0.0};
    for (int n = 15; n >= 1; --n) ac = addD(neg(divD(mul(ac, z), (2.0 * n - 1) * (2.0 * n))), 1.0);
    c = ac;
}

// ---- Reduction of a float phase by multiples of pi/2.

// 2/pi in 32-bit words, most significant first: 2/pi = sum kTwoOverPi[w] 2^(-32(w+1)).
constexpr uint32_t kTwoOverPi[] = {0xA2F9836Eu, 0x4E441529u, 0xFC2757D1u, 0xF534DDC0u, 0xDB629599u,
                                   0x3C439041u, 0xFE5163ABu, 0xDEBBC561u, 0xB7246E3Au};
constexpr DD kPiOver2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
// The float nearest to pi.
constexpr uint32_t kPiBits = 0x40490FDBu;

// |phase| = (4k + quadrant) pi/2 + r, |r| <= pi/4 (up to the rounding of pi/4 to float).
struct Reduced {
    int quadrant;
    DD r;
};

// Bits pos .. pos+31 of a little-endian array of 32-bit limbs.
inline uint32_t bitsAt(const uint32_t* limbs, int pos) {
    const int limb = pos / 32, shift = pos % 32;
    if (shift == 0) return limbs[limb];
    return (limbs[limb] >> shift) | (limbs[limb + 1] << (32 - shift));
}

// Exact reduction of a float x >= 2^10 (its bits given; it serves any x > pi/4):
// x = M 2^e with a 24-bit integer M, and x 2/pi mod 4 needs only the bits of 2/pi from
// 2^(1-e) on, those above give multiples of 4. Six words of them (192 bits) times M leave
// the integer part mod 4 and 128 fraction bits, with an error below 2^-135 of a quadrant;
// the smallest remainder of any float is 2^-30 (x = 7.72917892e28), so the result is
// within 2^-100 of it, relative.
Reduced reduceLarge(uint32_t absBits) {
    const int e = static_cast<int>(absBits >> 23) - 150;
    const uint64_t M = (absBits & 0x7FFFFFu) | 0x800000u;
    const int w0 = e - 2 >= 32 ? (e - 2) / 32 : 0;
    uint32_t P[8];
    uint64_t carry = 0;
    for (int i = 0; i < 6; ++i) {
        const uint64_t t = M * kTwoOverPi[w0 + 5 - i] + carry;
        P[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    P[6] = static_cast<uint32_t>(carry);
    P[7] = 0;
    // The binary point of x 2/pi lies above bit `point` of P.
    const int point = 32 * (w0 + 6) - e;
    int quadrant = static_cast<int>(bitsAt(P, point) & 3u);
    uint32_t f[4] = {bitsAt(P, point - 128), bitsAt(P, point - 96), bitsAt(P, point - 64),
                     bitsAt(P, point - 32)};
    // A fraction of a half or more belongs to the next quadrant: take 1 - fraction, negated.
    const bool negative = (f[3] & 0x80000000u) != 0;
    if (negative) {
        ++quadrant;
        uint64_t borrow = 1;
        for (int i = 0; i < 4; ++i) {
            const uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(~f[i])) + borrow;
            f[i] = static_cast<uint32_t>(t);
            borrow = t >> 32;
        }
    }
    DD frac = twoSum(f[3] * 0x1p-32, f[2] * 0x1p-64);
    frac = addD(frac, f[1] * 0x1p-96);
    frac = addD(frac, f[0] * 0x1p-128);
    DD r = mul(frac, kPiOver2);
    if (negative) r = neg(r);
    return {quadrant & 3, r};
}

// pi/2 = kC1 + kC2 + kC3 to 2^-160: kC1 has 43 significant bits, so j kC1 is exact for
// j < 2^10.
constexpr double kC1 = 0x1.921fb54442cp+0;
constexpr double kC2 = 0x1.18469898cc517p-44;
constexpr double kC3 = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPiD = 0x1.45f306dc9c883p-1;
// Phases below 2^10 in size take the reduction by the nearest multiple j of pi/2.
constexpr uint32_t kMediumPhaseBits = 0x44800000u;

// j is x 2/pi rounded to the nearest integer by adding 1.5 2^52, whose unit is 1; the low
// bits of the sum's pattern are j mod 4.
struct NearestQuarterTurn {
    int quadrant;
    double j;
};

inline NearestQuarterTurn nearestQuarterTurn(double x) {
    constexpr double kRounder = 0x1.8p52;
    const double k = x * kTwoOverPiD + kRounder;
    uint64_t kBits;
    memcpy(&kBits, &k, sizeof kBits);
    return {static_cast<int>(kBits & 3u), k - kRounder};
}

// x - j pi/2 for a float 0 <= x < 2^10: x - j kC1 is exact (the product has at most 53
// bits and x lies within a factor of 2 of it), j kC2 is taken exactly in two parts, and the
// rest stays below 2^-139 in size. The smallest remainder of such a float is 2^-28
// (x = 252.898209), so the result is within 2^-110 of it, relative.
Reduced reduceMedium(uint32_t absBits) {
    const double x = floatOf(absBits);
    const NearestQuarterTurn turn = nearestQuarterTurn(x);
    const double t1 = x - turn.j * kC1;
    const DD jc2 = twoProd(turn.j, kC2);
    const DD s = twoSum(t1, -jc2.hi);
    const double rest = -jc2.lo - turn.j * kC3;
    return {turn.quadrant, fastTwoSum(s.hi, s.lo + rest)};
}

// Phases up to pi/4 come out of reduceMedium unchanged, with j = 0.
inline Reduced reduce(uint32_t absBits) {
    if (absBits < kMediumPhaseBits) return reduceMedium(absBits);
    return reduceLarge(absBits);
}

// ---- Arctangent.

// atan(k/16), k = 0..16, in double-double.
constexpr DD kAtanSixteenths[] = {
    {0.0, 0.0},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.0657e94db30dp-1, -0x1.d5b495f6349e6p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// Taylor coefficients -1/3, 1/5, ..., -1/11: with |u| <= 1/32 the omitted terms stay
// below 2^-63 relative.
constexpr double kAtan[] = {-0x1.5555555555555p-2, 0x1.999999999999ap-3, -0x1.2492492492492p-3,
                            0x1.c71c71c71c71cp-4, -0x1.745d1745d1746p-4};

// The angle in 0..pi of the point (ax negated when negX, ay) from t = min/max of the
// two parts and atan(t), in double-double.
DD angleFromAtan(DD base, bool swap, bool negX) {
    if (swap) return negX ? add(kPiOver2, base) : add(kPiOver2, neg(base));
    return negX ? add(kPi, neg(base)) : base;
}

// atan(t) for t = ay/ax < 2^-40: atan(t) = t (1 - e) with 0 < e < 2^-81, and t = q + rho,
// q = ay/ax rounded to double. A float rounding boundary lies on the double grid, so it
// can sit between q and atan(t) only if it is q itself; then the side of q that atan(t)
// lies on decides: rho's sign (exact through the product q ax), or below q when rho = 0,
// since |rho| >= 2^-77 t whenever it is not 0, far more than t e.
uint32_t atanOfTinyRatio(double ax, double ay) {
    const double q = ay / ax;
    if (bitsOf(static_cast<float>(nudged(q, true))) == bitsOf(static_cast<float>(nudged(q, false))))
        return bitsOf(static_cast<float>(q));
    const DD p = twoProd(q, ax);
    const bool above = ay > p.hi || (ay == p.hi && p.lo < 0);
    return bitsOf(static_cast<float>(nudged(q, !above)));
}

uint32_t atan2Accurate(double ax, double ay, bool negX) {
    const bool swap = ay > ax;
    if (!swap && !negX && ay < ax * 0x1p-40) return atanOfTinyRatio(ax, ay);
    const double num = swap ? ax : ay, den = swap ? ay : ax;
    DD t;
    if (num == den) {
        t = {1.0, 0.0};
    } else if (num == 0 || den > 0x1.fffffep127) {
        t = {0.0, 0.0};
    } else {
        const double q = num / den;
        const DD p = twoProd(q, den);
        t = fastTwoSum(q, ((num - p.hi) - p.lo) / den);
    }
    const int k = static_cast<int>(t.hi * 16.0 + 0.5);
    const double c = k * 0.0625;
    const DD u = k == 0 ? t : div(addD(t, -c), addD(mulD(t, c), 1.0));
    // atan(u) = u (1 - z/3 + z^2/5 - ...), z = u^2, up to z^11.
    const DD z = mul(u, u);
    DD acc = divD({1.0, 0.0}, 23.0);
    for (int n = 10; n >= 0; --n) acc = add(divD({1.0, 0.0}, 2.0 * n + 1), neg(mul(z, acc)));
    const DD base = add(kAtanSixteenths[k], mul(u, acc));
    return roundAccurate(angleFromAtan(base, swap, negX));
}

}  // namespace

double sinFast(double x) { return sinPoly(x); }
double cosFast(double x) { return cosPoly(x); }

HalfPiRemainder reduceHalfPi(float phase) {
    const Reduced red = reduce(bitsOf(phase) & ~kSignBit);
    return {red.quadrant, red.r.hi, red.r.lo};
}

uint32_t sinRoundedBits(double x) {
    const double y = sinPoly(x);
    uint32_t bits;
    if (decided(y, absD(y) * kSinCosFastBound, bits)) return bits;
    DD s, c;
    sinCosDD({x, 0.0}, s, c);
    return roundAccurate(s);
}

uint32_t cosRoundedBits(double x) {
    const double y = cosPoly(x);
    uint32_t bits;
    if (decided(y, y * kSinCosFastBound, bits)) return bits;
    DD s, c;
    sinCosDD({x, 0.0}, s, c);
    return roundAccurate(c);
}

double atan2Fast(float y, float x) {
    const uint32_t yBits = bitsOf(y), xBits = bitsOf(x);
    const bool negX = (xBits & kSignBit) != 0;
    const double ay = floatOf(yBits & ~kSignBit), ax = floatOf(xBits & ~kSignBit);
    if (ay == 0) return (yBits & kSignBit) ? -(negX ? kPi.hi : 0.0) : (negX ? kPi.hi : 0.0);
    // t = min/max in 0..1; atan(t) = atan(k/16) + atan(u), u = (t - k/16)/(1 + t k/16),
    // |u| <= 1/32 (t - k/16 is exact).
    const bool swap = ay > ax;
    const double t = ax == ay ? 1.0 : swap ? ax / ay : ay / ax;
    const int k = static_cast<int>(t * 16.0 + 0.5);
    const double c = k * 0.0625;
    const double u = k == 0 ? t : (t - c) / (1.0 + t * c);
    const double z = u * u;
    const double p = kAtan[0] + z * (kAtan[1] + z * (kAtan[2] + z * (kAtan[3] + z * kAtan[4])));
    const double base = kAtanSixteenths[k].hi + (u + u * z * p);
    double angle;
    if (swap)
        angle = negX ? kPiOver2.hi + base : kPiOver2.hi - base;
    else
        angle = negX ? kPi.hi - base : base;
    return (yBits & kSignBit) ? -angle : angle;
}

uint32_t atan2RoundedBits(float y, float x) {
    const uint32_t yBits = bitsOf(y), xBits = bitsOf(x);
    if ((yBits & ~kSignBit) == 0) return ((xBits & kSignBit) ? kPiBits : 0u) | (yBits & kSignBit);
    const double angle = atan2Fast(y, x);
    uint32_t bits;
    if (decided(angle, absD(angle) * kAtanFastBound, bits)) return bits;
    return atan2Accurate(floatOf(xBits & ~kSignBit), floatOf(yBits & ~kSignBit), (xBits & kSignBit) != 0) |
           (yBits & kSignBit);
}

namespace {

// The signs of cos and sin of quadrant pi/2 + r against cos r and sin r.
constexpr double kCosSign[4] = {1.0, -1.0, -1.0, 1.0};
constexpr double kSinSign[4] = {1.0, 1.0, -1.0, -1.0};

// sin and cos of k pi/16, k = 0..31, rounded to double.
struct SinCos {
    double sin;
    double cos;
};
constexpr SinCos kSixteenths[32] = {
    {0.0, 0x1p+0},
    {0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cbp-1},
    {0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-1},
    {0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-1},
    {0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1},
    {0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1},
    {0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2},
    {0x1.f6297cff75cbp-1, 0x1.8f8b83c69a60bp-3},
    {0x1p+0, 0.0},
    {0x1.f6297cff75cbp-1, -0x1.8f8b83c69a60bp-3},
    {0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-2},
    {0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1},
    {0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-1},
    {0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1},
    {0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-1},
    {0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cbp-1},
    {0.0, -0x1p+0},
    {-0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cbp-1},
    {-0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-1},
    {-0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1},
    {-0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-1},
    {-0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1},
    {-0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-2},
    {-0x1.f6297cff75cbp-1, -0x1.8f8b83c69a60bp-3},
    {-0x1p+0, 0.0},
    {-0x1.f6297cff75cbp-1, 0x1.8f8b83c69a60bp-3},
    {-0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2},
    {-0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1},
    {-0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1},
    {-0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-1},
    {-0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-1},
    {-0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cbp-1},
};
// pi/16 = kD1 + kD2 to 2^-100; kD1 has 40 significant bits, so k kD1 is exact for k < 2^13.
constexpr double kD1 = 0x1.921fb54442p-3;
constexpr double kD2 = 0x1.a308d313198a3p-44;
constexpr double kSixteenOverPi = 0x1.45f306dc9c883p+2;

// sin x and cos x for a float 0 <= x < 2^10 from x = k pi/16 + r, |r| <= pi/32:
// sin x = S + (S w + C sin r), cos x = C + (C w - S sin r), S and C those of k pi/16 and
// w = cos r - 1. x - k kD1 is exact; the remainder is within 2 ulp of double (k kD2 rounds
// by less than 2^-82, and a remainder next to a multiple of pi/2 is at least 2^-28 in size).
// Short Taylor polynomials serve |r| <= 0.099 (omitted terms below 2^-55), and the sums
// keep the result within 8 ulp of double of the exact sine and cosine.
inline void sinCosMedium(double x, double& sine, double& cosine) {
    constexpr double kRounder = 0x1.8p52;
    const double k = x * kSixteenOverPi + kRounder;
    uint64_t kBits;
    memcpy(&kBits, &k, sizeof kBits);
    const int index = static_cast<int>(kBits & 31u);
    const double kd = k - kRounder;
    const double r = (x - kd * kD1) - kd * kD2;
    const double z = r * r, z2 = z * z;
    const double sinR = r + r * z * ((kSin[0] + kSin[1] * z) + z2 * (kSin[2] + kSin[3] * z));
    const double w = z * ((kCos[0] + kCos[1] * z) + z2 * (kCos[2] + kCos[3] * z));
    const double S = kSixteenths[index].sin, C = kSixteenths[index].cos;
    sine = S + (S * w + C * sinR);
    cosine = C + (C * w - S * sinR);
}

// Phases below 2^-26 in size.
constexpr uint32_t kTinyPhaseBits = 0x32800000u;

// sin(p) m for |p| < 2^-26: P = p m is exact in double (the fast path's product), and
// sin(p) m = P (1 - e) with 0 < e < 2^-53.6, so the exact value lies strictly between P
// and its double neighbour nearer to zero. P has at most 48 significant bits, so a float
// rounding boundary other than P itself is at least 32 double units away: the neighbour
// rounds as the exact value does, below P when P is a boundary.
uint32_t sineOfTinyTimes(double P) { return bitsOf(static_cast<float>(nudged(P, true))); }

// The parts that the fast path left open, from the double-double remainder, sine and
// cosine. Kept out of line, so that the fast path stays small.
__attribute__((noinline)) CartesianBits cartesianAccurate(uint32_t phaseBits, double m, double fastIm,
                                                          bool reOpen, bool imOpen, CartesianBits out) {
    const uint32_t absBits = phaseBits & ~kSignBit;
    const Reduced red = reduce(absBits);
    DD sd, cd;
    sinCosDD(red.r, sd, cd);
    const int q = red.quadrant;
    const DD cosDD = q == 0 ? cd : q == 1 ? neg(sd) : q == 2 ? neg(cd) : sd;
    DD sinDD = q == 0 ? sd : q == 1 ? cd : q == 2 ? neg(sd) : neg(cd);
    if (phaseBits & kSignBit) sinDD = neg(sinDD);
    if (reOpen) out.re = roundAccurate(mulD(cosDD, m));
    if (imOpen) out.im = absBits < kTinyPhaseBits ? sineOfTinyTimes(fastIm) : roundAccurate(mulD(sinDD, m));
    return out;
}

}  // namespace

void sinCosFast(float phase, double& sine, double& cosine) {
    const uint32_t phaseBits = bitsOf(phase), absBits = phaseBits & ~kSignBit;
    if (absBits < kMediumPhaseBits) {
        sinCosMedium(floatOf(absBits), sine, cosine);
    } else {
        // cos and sin of quadrant pi/2 + r, picked by index rather than by branches.
        const Reduced large = reduceLarge(absBits);
        const double r = large.r.hi;
        const double sc[2] = {cosPoly(r), sinPoly(r)};
        const int q = large.quadrant;
        cosine = sc[q & 1] * kCosSign[q];
        sine = sc[(q & 1) ^ 1] * kSinSign[q];
    }
    if (phaseBits & kSignBit) sine = -sine;
}

CartesianBits polarToCartesianBits(float mag, float phase) {
    const uint32_t phaseBits = bitsOf(phase);
    double sinv, cosv;
    sinCosFast(phase, sinv, cosv);
    const double m = mag;
    const double re = cosv * m, im = sinv * m;
    const bool infinite = (bitsOf(mag) & ~kSignBit) == 0x7F800000u;
    if (infinite) {
        // Only the signs count; sin(+-0) inf is the invalid product 0 inf.
        return {bitsOf(static_cast<float>(re)), im == im ? bitsOf(static_cast<float>(im)) : 0xFFC00000u};
    }
    CartesianBits out;
    const bool reDone = decided(re, absD(re) * kPolarFastBound, out.re);
    const bool imDone = decided(im, absD(im) * kPolarFastBound, out.im);
    if (reDone && imDone) return out;
    return cartesianAccurate(phaseBits, m, im, !reDone, !imDone, out);
}

}  // namespace vantorel
