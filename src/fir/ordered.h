// Double products and sums that keep their first operand first. When both operands are
// NaN, x86 returns the first one's payload, and a compiler may swap the operands of a plain
// `a * b` or `a + b`; these fix the instruction's operand order, so each input has one result.
#pragma once

namespace vantorel {

#ifdef __AVX__
inline double mulOrdered(double a, double b) {
    double r;
    asm("vmulsd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
}
inline double addOrdered(double a, double b) {
    double r;
    asm("vaddsd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
}
#else
inline double mulOrdered(double a, double b) {
    asm("mulsd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
inline double addOrdered(double a, double b) {
    asm("addsd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
#endif

}  // namespace vantorel
