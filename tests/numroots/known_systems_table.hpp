// Systems built from known zeros, poles and gain, and the checks of a computed result against
// them: shared by the tests that run them through the phases and through the plug-in.
//
// Each is the controllable canonical realisation of k*prod(s - z_i)/prod(s - p_j), hidden
// behind a random orthogonal (real) or unitary (complex) similarity and, for the badly scaled
// cases, a diagonal one.
//
// Bounds. Every transformation is orthogonal or unitary and the eigenvalue drivers are
// backward stable, so the computed zeros are exact for a system perturbed by a small multiple
// of eps times its norm. The cases keep their zeros simple and well separated, so the error
// of each is that perturbation times a modest condition number: about 1e-14 relative for the
// plain cases. Two effects cost more and set the bounds, 1e-8*(1 + |z|) for each zero and a
// relative 1e-8 for the gain: the generalized case forms its pencil's small entry by
// cancellation, an error of about eps*|z|/normA (1e-10 for the far zeros used here), and the
// deflation steps of a badly scaled strictly proper system see the spread of the scaling
// (errors up to 2e-9 for the zeros and 6e-10 for the gain with entries 10^-2 .. 10^2).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "numroots_test_support.hpp"

namespace nrtest {

inline const cplx kI(0.0, 1.0);

constexpr double kZeroBound = 1e-8;  // |z - z_known| <= kZeroBound*(1 + |z_known|)
constexpr double kGainBound = 1e-8;  // relative

// Every case runs with this tolerance.
constexpr double kKnownTol = 1e-9;

struct KnownCase {
    std::string what;
    KnownSystem sys;            // zeros, poles, gain
    bool complexData;           // complex coefficients: the complex path only
    std::vector<int> scaleExp;  // diagonal similarity 10^e (cycled), none when empty
    Case expected;              // on the path of its data
};

// clang-format off
inline const std::vector<cplx> kPoles5 = {-0.5, -1.5, -2.5, -3.5 + 1.0 * kI, -3.5 - 1.0 * kI};

inline const std::vector<KnownCase> kKnownCases = {
    {"proper, standard case",
     {{-1.0, -3.0, 0.5}, {-2.0, -4.0, -5.0}, 2.0}, false, {}, Case::standard},
    {"proper, conjugate zero pair, standard case",
     {{-1.0, 0.5 + 1.5 * kI, 0.5 - 1.5 * kI}, {-2.0, -3.0 + 1.0 * kI, -3.0 - 1.0 * kI}, -1.5},
     false, {}, Case::standard},
    {"small significant feedthrough, generalized case",
     {{-1e5, -2.0, -0.5}, {-1.0, -3.0, -4.0}, 1e-3}, false, {}, Case::generalized},
    {"conjugate zero pair, generalized case",
     {{-1e5, 1.0 + 2.0 * kI, 1.0 - 2.0 * kI}, {-1.0, -3.0, -4.0}, 1e-3}, false, {},
     Case::generalized},
    {"relative degree 1",
     {{-1.0, -3.0, 1.0 + 2.0 * kI, 1.0 - 2.0 * kI}, kPoles5, 3.0}, false, {}, Case::any},
    {"relative degree 2",
     {{-1.0, 1.0 + 2.0 * kI, 1.0 - 2.0 * kI}, kPoles5, -0.5}, false, {}, Case::any},
    {"relative degree 3", {{-2.0, -4.0}, kPoles5, 2.0}, false, {}, Case::any},
    {"relative degree 4", {{-3.0}, kPoles5, 7.0}, false, {}, Case::any},
    {"relative degree 5: no zeros", {{}, kPoles5, -4.0}, false, {}, Case::none},
    {"badly scaled, proper",
     {{-1.0, -3.0, 0.5}, {-2.0, -4.0, -5.0}, 2.0}, false, {2, -2, 3}, Case::any},
    {"badly scaled, relative degree 2",
     {{-1.0, 1.0 + 2.0 * kI, 1.0 - 2.0 * kI}, kPoles5, -0.5}, false, {2, -2, 1, -1, 0},
     Case::any},
    {"complex, proper",
     {{1.0 + 2.0 * kI, -1.0 - 0.5 * kI, -3.0 * kI}, {-1.0 + 1.0 * kI, -2.0, -0.5 - 3.0 * kI},
      2.0 - 1.0 * kI}, true, {}, Case::standard},
    {"complex, relative degree 2",
     {{-1.0 + 1.0 * kI, 2.0 * kI}, {-1.0, -2.0 + 0.5 * kI, -3.0 - 1.0 * kI, -0.5 + 2.0 * kI},
      0.5 + 0.5 * kI}, true, {}, Case::any},
    {"complex, generalized case",
     {{-1e5 + 1e4 * kI, -2.0 + 1.0 * kI}, {-1.0, -3.0 + 1.0 * kI}, 1e-3 * kI}, true, {},
     Case::generalized},
    {"complex, no zeros", {{}, {-1.0 + 1.0 * kI, -2.0}, 3.0 * kI}, true, {}, Case::none},
    {"complex, badly scaled",
     {{1.0 + 2.0 * kI, -1.0 - 0.5 * kI, -3.0 * kI}, {-1.0 + 1.0 * kI, -2.0, -0.5 - 3.0 * kI},
      2.0 - 1.0 * kI}, true, {2, -3, 1}, Case::any},
};
// clang-format on

// M of a case, with the seed of its random similarity.
inline std::vector<cplx> systemMatrix(const KnownCase& c, unsigned seed) {
    return realise(c.sys, c.complexData, c.scaleExp, seed);
}

inline std::string describe(const char* what, double value, double bound) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %.3g exceeds %.3g", what, value, bound);
    return text;
}

// What is wrong with computed zeros and gain; empty when nothing.
inline std::string zerosAndGainProblem(const std::vector<cplx>& zeros, cplx gain,
                                       const KnownSystem& sys) {
    if (zeros.size() != sys.zeros.size())
        return std::to_string(zeros.size()) + " zeros instead of " +
               std::to_string(sys.zeros.size());
    const double zeroError = worstZeroError(zeros, sys.zeros);
    if (!(zeroError <= kZeroBound)) return describe("zero error", zeroError, kZeroBound);
    const double gainError = std::abs(gain - sys.gain) / std::abs(sys.gain);
    if (!(gainError <= kGainBound)) return describe("relative gain error", gainError, kGainBound);
    return "";
}

// Real-path zeros: a real zero has zi exactly 0, a complex pair takes two positions with the
// positive imaginary part first, the two exact conjugates. Empty when so.
inline std::string realPathPairsProblem(const std::vector<double>& zr,
                                        const std::vector<double>& zi) {
    for (std::size_t i = 0; i < zi.size(); ++i) {
        if (zi[i] == 0.0) continue;
        if (i + 1 == zi.size()) return "a pair cut short";
        if (!(zi[i] > 0.0)) return "a pair with its negative member first";
        if (zr[i + 1] != zr[i] || zi[i + 1] != -zi[i]) return "a pair not exactly conjugate";
        ++i;
    }
    return "";
}

inline bool hasNonzeroImag(const std::vector<cplx>& v) {
    for (const cplx& x : v)
        if (x.imag() != 0.0) return true;
    return false;
}

// The plug-in's results for a case: values, and results complex exactly when some imaginary
// part is nonzero (with real data: when the system has a complex zero; the gain real).
inline std::string pluginResultProblem(const KnownCase& c, const HostValues& z,
                                       const HostValues& k) {
    if (z.n != 1) return "zeros not a column";
    if (k.values.size() != 1) return "gain not 1x1";
    std::string problem = zerosAndGainProblem(z.values, k.values[0], c.sys);
    if (!problem.empty()) return problem;
    if (z.isComplex != hasNonzeroImag(z.values)) return "zeros complex without need, or real";
    if (k.isComplex != hasNonzeroImag(k.values)) return "gain complex without need, or real";
    if (!c.complexData && z.isComplex != hasNonzeroImag(c.sys.zeros))
        return "real data: zeros not real exactly when the zeros are real";
    if (!c.complexData && k.isComplex) return "real data: complex gain";
    return "";
}

// [z, k] = numroots(M, [], tol) for a case, through the plug-in; empty when all is well.
inline std::string pluginRunProblem(const KnownCase& c, unsigned seed) {
    const std::size_t liveBefore = standin::liveArrays();
    std::string problem;
    {
        HostArray M = hostMatrix(systemMatrix(c, seed), c.complexData);
        HostArray E = hostMatrix(0, 0, {});
        HostArray tol = hostScalar(kKnownTol);
        standin::CallResult res =
            standin::call(numrootsPlugin().function(), 2, {M.get(), E.get(), tol.get()});
        if (!res.ok) return "host error: " + res.error;
        if (res.leakedBlocks != 0) return "work memory left outstanding";
        problem = pluginResultProblem(c, readArray(res.outputs[0]), readArray(res.outputs[1]));
    }
    if (problem.empty() && standin::liveArrays() != liveBefore) problem = "host arrays leaked";
    return problem;
}

}  // namespace nrtest
