// Scaling and relative-degree deflation: the first computing phase of numroots. Works in place
// on the window of the system copy and accumulates the leading coefficient into the gain.
#include <cmath>

#include "host/lapack.hpp"
#include "numroots/phases_impl.hpp"
#include "numroots/reduction.hpp"
#include "support/complex_ops.hpp"

namespace {

// gain := gain*x. Complex path: the plain complex product; real path: the real part times x,
// the imaginary part left as it is.
template <class T>
void multiplyGain(cplx& gain, const T& x) {
    if constexpr (kIsComplexPath<T>) {
        const double re = gain.real() * x.real() - gain.imag() * x.imag();
        const double im = gain.real() * x.imag() + gain.imag() * x.real();
        gain = cplx(re, im);
    } else {
        gain = cplx(gain.real() * x, gain.imag());
    }
}

// x == 0: compared with 0.0, in both parts on the complex path (a NaN is nonzero).
template <class T>
bool isZeroEntry(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return x.real() == 0.0 && x.imag() == 0.0;
    else
        return x == 0.0;
}

// Scaling of a significant feedthrough, s = normA/sqrt(normB*normC + |d|):
// (d; b) := s*(d; b), (d, c) := s*(d, c), gain := gain/s^2. d gets s^2, A is left alone.
template <class T>
void scaleBorder(ReductionState<T>& st, double absD) {
    const double scale = st.normA / std::sqrt(st.normB * st.normC + absD);
    const double scale2 = scale * scale;
    // The gain is 1 + 0i here; its imaginary part stays exactly 0, also when scale^2 has
    // underflowed to 0 (0/0 would make a real system's gain NaN + NaNi).
    st.gain = cplx(st.gain.real() / scale2, st.gain.imag() == 0.0 ? 0.0 : st.gain.imag() / scale2);
    // (d; b) := scale*(d; b)
    la::scal(st.h + 1, scale, st.d(), 1);
    st.normB = st.normB * scale;
    // (d, c) := scale*(d, c)
    la::scal(st.h + 1, scale, st.d(), st.ld);
    st.normC = st.normC * scale;
}

// Relative-degree deflation. While |d| < tol*normC (strict, false with a NaN), one step with
// H^H*b = pivot*e1 gives the system with one state fewer whose polynomial is P(s)/pivot:
// c := c*H, A := H^H*A*H, then the window moves one place down the diagonal.
template <class T>
void deflateStates(ReductionState<T>& st) {
    const int ld = st.ld;
    *st.d() = T(0.0);
    while (st.h > 0) {
        const int h = st.h;
        if (!(magnitude(*st.d()) < st.tol * st.normC)) break;

        bool bIsLeading;  // b(1..h-1) all zero
        if constexpr (kIsComplexPath<T>)
            bIsLeading =
                isZeroBlock(2 * h - 2, 1, reinterpret_cast<const double*>(st.b() + 1), 2 * ld);
        else
            bIsLeading = isZeroBlock(h - 1, 1, st.b() + 1, ld);

        T pivot = *st.b();
        if (!bIsLeading) {
            T tau = T(0.0);
            // H^H*b = beta*e1: beta in b(0), v(1..h-1) in b(1..h-1)
            la::larfg(h, st.b(), st.b() + 1, 1, &tau);
            pivot = *st.b();
            *st.b() = T(1.0);  // b := v
            if constexpr (kIsComplexPath<T>) {
                // [c; A] := [c; A]*H
                la::larfx("R", h + 1, h, st.b(), tau, st.c(), ld, st.work);
                // A := H^H*A
                la::larfx("L", h, h, st.b(), std::conj(tau), st.A(), ld, st.work);
            } else {
                // A := H*A
                la::larfx("L", h, h, st.b(), tau, st.A(), ld, st.work);
                // [c; A] := [c; A]*H
                la::larfx("R", h + 1, h, st.b(), tau, st.c(), ld, st.work);
            }
        }
        if (isZeroEntry(pivot)) {  // b = 0: the transfer function is zero
            *st.d() = T(0.0);
            break;
        }
        multiplyGain(st.gain, pivot);
        // A(0, :) := c
        la::copy(h, st.c(), ld, st.A(), ld);
        st.origin += ld + 1;
        st.h = h - 1;
    }
}

// normA = max|A| + 1, normB = max|b|, normC = max|c|; then scale when
// |d| > tol*normB*normC/normA, deflate otherwise (a NaN deflates); finally gain := gain*d,
// and h := 0 when the gain is zero. A system without states only has its gain set.
template <class T>
void deflate(ReductionState<T>& st) {
    const int h = st.h;
    const double absD = magnitude(*st.d());
    if (h > 0) {
        // normA = max|A| + 1, normB = max|b|, normC = max|c|
        const double maxA = la::lange("M", h, h, st.A(), st.ld, st.rwork());
        st.normA = maxA + 1.0;
        st.normB = la::lange("M", h, 1, st.b(), st.ld, st.rwork());
        st.normC = la::lange("M", 1, h, st.c(), st.ld, st.rwork());
        if (absD > ((st.tol * st.normB) * st.normC) / st.normA) {
            scaleBorder(st, absD);
            st.unchangedMaxA = maxA;  // the scaling touches the border only
        } else
            deflateStates(st);
    } else {
        // the norms of the empty blocks
        st.normA = 1.0;
        st.normB = 0.0;
        st.normC = 0.0;
    }

    multiplyGain(st.gain, *st.d());
    if (st.gain.real() == 0.0 && st.gain.imag() == 0.0) st.h = 0;
}

}  // namespace

void deflateSystem(ReductionState<double>& st) {
    deflate(st);
}
void deflateSystem(ReductionState<cplx>& st) {
    deflate(st);
}
