// The zeros phase: the choice between the standard and the generalized eigenvalue problem,
// and the zeros of small systems after the deflation phase, on both paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numroots_test_support.hpp"

namespace {

using nrtest::Case;
using nrtest::caseTaken;
using nrtest::kNaN;
using nrtest::PhaseRun;

// [1 1; 1 -1] is scaled to d = 2, b = c = sqrt(2), A = -1: 2000 > 2, standard case,
// A - b*c/d = -2.
template <class T>
void checkProperOneState() {
    PhaseRun<T> r(nrtest::asPath<T>({1.0, 1.0, 1.0, -1.0}), 1e-8);
    r.run();
    ASSERT_EQ(r.st.h, 1);
    EXPECT_EQ(caseTaken(r), Case::standard);
    EXPECT_NEAR(r.zr[0], -2.0, 4e-16);
    EXPECT_EQ(r.zi[0], 0.0);
    EXPECT_NEAR(std::abs(r.st.gain - 1.0), 0.0, 4e-16);
}

TEST(ReducedSystemZeros, ProperOneStateTakesTheStandardCase) {
    checkProperOneState<double>();
    checkProperOneState<cplx>();
}

// 0.001 + 1e4/(s+1): the scaled d is small against b*c, so the generalized case runs and finds
// the root of 0.001(s+1) + 1e4. The reflector forms E2 ~ d/beta by cancellation in
// 1 - tau*v(1)^2, so the zero carries a relative error of about eps*|z|/normA (~1e-9 here).
template <class T>
void checkSmallFeedthrough() {
    PhaseRun<T> r(nrtest::asPath<T>({0.001, 100.0, 100.0, -1.0}), 1e-8);
    r.run();
    ASSERT_EQ(r.st.h, 1);
    EXPECT_EQ(caseTaken(r), Case::generalized);
    EXPECT_NEAR(r.zr[0] / -(1e7 + 1.0), 1.0, 1e-8);
    EXPECT_EQ(r.zi[0], 0.0);
    EXPECT_NEAR(r.st.gain.real() / 0.001, 1.0, 1e-14);
    EXPECT_EQ(r.st.gain.imag(), 0.0);
}

TEST(ReducedSystemZeros, SmallFeedthroughTakesTheGeneralizedCase) {
    checkSmallFeedthrough<double>();
    checkSmallFeedthrough<cplx>();
}

// The choice, on a one-state window set up by hand: d, b = 1, c = 1000, A = 1 with normC given.
// (normA*1000)*|d| against normB*normC; equality and NaN take the generalized case. Whichever
// runs, the zero is A - b*c/d.
struct ChoiceCase {
    std::string what;
    double d;
    double normC;
    Case expected;
};

const std::vector<ChoiceCase> kChoiceCases = {
    {"equal products", 1.0, 1000.0, Case::generalized},
    {"left product just larger", 1.0 + 0x1p-40, 1000.0, Case::standard},
    {"left product smaller", 0.5, 1000.0, Case::generalized},
    {"NaN normC", 1.0, kNaN, Case::generalized},
};

template <class T>
void checkChoice(const ChoiceCase& c) {
    PhaseRun<T> r(nrtest::asPath<T>({c.d, 1.0, 1000.0, 1.0}), 0.0);
    r.st.normC = c.normC;
    r.zeros();
    EXPECT_EQ(caseTaken(r), c.expected);
    const double zero = 1.0 - 1000.0 / c.d;
    EXPECT_NEAR(r.zr[0], zero, 1e-12 * std::fabs(zero));
    EXPECT_EQ(r.zi[0], 0.0);
}

TEST(ReducedSystemZeros, ChoiceOfTheEigenvalueProblem) {
    for (const ChoiceCase& c : kChoiceCases) {
        SCOPED_TRACE(c.what);
        checkChoice<double>(c);
        checkChoice<cplx>(c);
    }
}

// A complex window after a shortcut step: d = 1, c = 0, b = 0, A = -2 leaves the zero -2 and the
// gain 2+3i.
TEST(ReducedSystemZeros, ComplexShortcutLeavesTheRemainingZero) {
    const cplx p(2.0, 3.0);
    // column-major [0 1 0; p -1 0; 0 0 -2]
    PhaseRun<cplx> r({0.0, p, 0.0, 1.0, -1.0, 0.0, 0.0, 0.0, -2.0}, 1e-9);
    r.run();
    ASSERT_EQ(r.st.h, 1);
    EXPECT_EQ(r.zr[0], -2.0);
    EXPECT_EQ(r.zi[0], 0.0);
    EXPECT_EQ(r.st.gain, p);
}

// The LWORK each eigenvalue driver gets, lwork minus the room in front of its WORK, is never
// below the driver's documented minimum, for every h <= n: real xGEEV 3h, complex xGEEV 2h,
// real xGEGV/xGGEV 8h, complex 2h.
TEST(ReducedSystemZeros, WorkSizeMeetsTheDriverMinimums) {
    for (int n = 1; n <= 400; ++n) {
        const int lwork = workSize(n);
        for (int h = 1; h <= n; ++h) {
            ASSERT_GE(lwork, std::max(1, 3 * h)) << n << " " << h;
            ASSERT_GE(lwork - 4 * h, std::max(1, 2 * h)) << n << " " << h;
            ASSERT_GE(lwork - 3 * h, std::max(1, 8 * h)) << n << " " << h;
            ASSERT_GE(lwork - 12 * h, std::max(1, 2 * h)) << n << " " << h;
        }
    }
}

}  // namespace
