// The first computing phase of numroots: measure the system, decide whether its feedthrough
// is significant, then scale its border (border_scaling.cpp) or deflate states
// (deflation.cpp), and finish the gain with the final feedthrough.
#include <cmath>

#include "lapack/lapack.hpp"
#include "numroots/blocks.hpp"
#include "numroots/phase_one.hpp"
#include "numroots/reduction.hpp"

namespace {

// |d| > ((tol*normB)*normC)/normA, the feedthrough test, without overflow or underflow in the
// threshold (the norms come with their exponents apart where a complex magnitude overflowed).
bool feedthroughIsSignificant(const RangedValue& absD, double tol, const RangedValue& normB,
                              const RangedValue& normC, double normA) {
    return greater(absD, ranged(tol) * normB * normC / ranged(normA));
}

template <class T>
DeflatedSystem<T> deflate(T* sys, int n, double tol, T* work) {
    // the state units first: e in the work array behind the 4(n+1) doubles of scratch
    double* scratch = reinterpret_cast<double*>(work);
    if (n > 0) balanceSystem(sys, n, reinterpret_cast<int*>(scratch + 4 * (n + 1)), scratch);

    DeflatedSystem<T> out;
    Window<T>& w = out.window;
    w.sys = sys;
    w.ld = n + 1;
    w.origin = 0;
    w.h = n;
    const double absD = magnitude(*w.d());

    WideGain gain;
    bool zeroTransfer = false;
    if (n > 0) {
        // normA = max|A| + 1, normB = max|b|, normC = max|c|
        const double maxA = maxMagnitude(n, n, w.A(), w.ld);
        FirstNorms norms;
        norms.normA = maxA + 1.0;
        norms.normB = maxMagnitude(n, 1, w.b(), w.ld);
        norms.normC = maxMagnitude(1, n, w.c(), w.ld);
        const bool significant = feedthroughIsSignificant(
            rangedNorm(absD, 1, 1, w.d(), 1), tol, rangedNorm(norms.normB, n, 1, w.b(), w.ld),
            rangedNorm(norms.normC, 1, n, w.c(), w.ld), norms.normA);
        if (significant) {
            // the border as it is, for the series of the far zeros
            T* raw = work + static_cast<std::ptrdiff_t>(kRawBorderOffset) * n;
            raw[0] = *w.d();
            for (int i = 0; i < n; ++i) {
                raw[1 + i] = w.b()[i];
                raw[1 + n + i] = w.c()[static_cast<std::ptrdiff_t>(i) * w.ld];
            }
            out.rawBorder = raw;
            const BorderScaling s = scaleBorder(w, norms, absD);
            gain = s.gain;
            out.normC = s.normC;
            out.maxA = maxA;  // the scaling touches the border only
        } else {
            const Deflation<T> r = deflateStates(w, norms, maxA, tol, work);
            w = r.window;
            gain = r.gain;
            out.normC = r.normC;
            out.zeroExp = r.zeroExp;
            zeroTransfer = r.zeroTransfer;
        }
    }

    if (zeroTransfer || isZeroEntry(*w.d())) {
        *w.d() = T(0.0);
        out.gain = cplx(0.0, 0.0);
        w.h = 0;
        return out;
    }
    // gain := gain*d
    gain.multiply(*w.d());
    out.gain = gain.value();
    return out;
}

}  // namespace

DeflatedSystem<double> deflateSystem(double* sys, int n, double tol, double* work) {
    return deflate(sys, n, tol, work);
}
DeflatedSystem<cplx> deflateSystem(cplx* sys, int n, double tol, cplx* work) {
    return deflate(sys, n, tol, work);
}
