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
    ASSERT_EQ(r.h(), 1);
    EXPECT_EQ(caseTaken(r), Case::standard);
    EXPECT_NEAR(r.zr[0], -2.0, 4e-16);
    EXPECT_EQ(r.zi[0], 0.0);
    EXPECT_NEAR(std::abs(r.gain() - 1.0), 0.0, 4e-16);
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
    ASSERT_EQ(r.h(), 1);
    EXPECT_EQ(caseTaken(r), Case::generalized);
    EXPECT_NEAR(r.zr[0] / -(1e7 + 1.0), 1.0, 1e-8);
    EXPECT_EQ(r.zi[0], 0.0);
    EXPECT_NEAR(r.gain().real() / 0.001, 1.0, 1e-14);
    EXPECT_EQ(r.gain().imag(), 0.0);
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
    r.reduced.normC = c.normC;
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
    ASSERT_EQ(r.h(), 1);
    EXPECT_EQ(r.zr[0], -2.0);
    EXPECT_EQ(r.zi[0], 0.0);
    EXPECT_EQ(r.gain(), p);
}

// A deflation step removes the large entries of A: the choice must use max|A| of the window
// that is left. [0 1 0; 1 1e6 0; 0 1e4 1] with tol 0.5: one shortcut step (pivot 1) leaves
// d = 1, c = 0, b = 1e4, A = 1. With normA = 1: 1000 <= 1e4*normC, the generalized case; the
// first phase's max|A| = 1e6 would give 1e9 > 1e4, the standard case.
TEST(ReducedSystemZeros, ChoiceMeasuresTheWindowLeftByTheDeflation) {
    // column-major
    const std::vector<cplx> m = {0.0, 1.0, 0.0, 1.0, 1e6, 1e4, 0.0, 0.0, 1.0};
    PhaseRun<double> re(nrtest::asPath<double>(m), 0.5);
    re.run();
    ASSERT_EQ(re.h(), 1);
    EXPECT_EQ(re.reduced.maxA, -1.0) << "A changed: the second phase measures it";
    EXPECT_EQ(caseTaken(re), Case::generalized);
    EXPECT_NEAR(re.zr[0], 1.0, 1e-12);
    PhaseRun<cplx> cx(m, 0.5);
    cx.run();
    ASSERT_EQ(cx.h(), 1);
    EXPECT_EQ(caseTaken(cx), Case::generalized);
    EXPECT_NEAR(cx.zr[0], 1.0, 1e-12);
}

// The two steps of the zeros phase leave the formed problem where they say: the standard
// matrix A - b*c/d in the window's A, the generalized pencil's E2 from column 1 of the E-block.
TEST(ReducedSystemZeros, FormedProblemsSitInTheWindowAndTheEBlock) {
    // [1 1; 1 -1], scaled to d = 2, b = c = sqrt(2): A - b*c/d = -2
    PhaseRun<double> s({1.0, 1.0, 1.0, -1.0}, 1e-8);
    s.deflate();
    s.zeros();
    EXPECT_EQ(s.outcome.problem, ZeroProblem::standard);
    ASSERT_EQ(s.formedA.size(), 1u);
    EXPECT_NEAR(s.formedA[0], -2.0, 4e-16);
    EXPECT_TRUE(s.formedE.empty());
    EXPECT_NEAR(s.zr[0], -2.0, 4e-16);
    EXPECT_EQ(s.formedLwork, workSize(1)) << "the real standard case takes no room in front";

    // [0.001 100; 100 -1]: the pencil (A', E2) with A'/E2 the zero -(1e7 + 1)
    PhaseRun<cplx> g({0.001, 100.0, 100.0, -1.0}, 1e-8);
    g.deflate();
    g.zeros();
    EXPECT_EQ(g.outcome.problem, ZeroProblem::generalized);
    ASSERT_EQ(g.formedE.size(), 1u);
    const cplx ratio = g.formedA[0] / g.formedE[0];
    EXPECT_NEAR(ratio.real() / -(1e7 + 1.0), 1.0, 1e-8);
    EXPECT_EQ(g.formedLwork, workSize(1) - 12);
    EXPECT_NEAR(g.zr[0] / -(1e7 + 1.0), 1.0, 1e-8);
}

// The work size at the orders where its formula changes shape (the cap 50 of the second term,
// the crossing of 32n and (k+2)k between 30 and 31), beside the room of the blocked deflation
// (none in builds that do not use it).
TEST(WorkSize, ValuesAtTheBreakpoints) {
    const std::vector<std::pair<int, int>> kSizes = {
        {0, 1}, {1, 48}, {10, 471}, {30, 1411}, {31, 1489}, {50, 3351}, {82, 3855}, {100, 4701}};
    for (const auto& [n, size] : kSizes)
        EXPECT_EQ(workSize(n) - blockedDeflationWork(n), size) << "n = " << n;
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

// ---- zeros far beyond A ------------------------------------------------------------------

// Clusters of far zeros in the generalized case, on the window as given (both paths): each
// zero within its bound (ten times its conditioning, the largest relative move under
// perturbations of every entry by 2^-53, where that is above rounding), never NaN or
// infinite, and on the real path real zeros real and complex ones in exact conjugate pairs.
// The last row runs both phases: its complex pair lies at 1.5e4*||A||, where the driver alone
// is off by 8.5e-9. Exact answers from the data at 60 digits.
struct FarCluster {
    std::string what;
    int ld;
    std::vector<double> m;  // row by row
    std::vector<cplx> zeros;
    double bound;         // relative, for each zero
    bool phases = false;  // both phases (tol 0), else the zeros phase on the window as given
};

const double kR20 = 1048576.0, kD40 = std::ldexp(1.0, -40);

// clang-format off
const std::vector<FarCluster> kFarClusters = {
    // a close pair at 1e9*||A||: the driver returned +1.489e8 and -1.148e8
    {"close pair", 4,
     {9.9900099900099908e-19, 0.65716361746266394, 0.31524000357842108, -0.97240361904208383,
      1, -0.42706143727538864, 0, 0, 1, 0, -1.4208144211562295, 0, 1, 0, 0, -1.7776021640895363},
     {-1001163722.7478296, -999836467.55859241, -1.309043276929912}, 1e-12},
    // a nearly double pair: the driver returned the complex pair -1.48e5 +- 1.22e7i
    {"nearly double pair", 4,
     {1.0000000000000001e-18, -10.702390721310119, 5.6528202721020646, 5.0495704512080568,
      1, -0.9993086991820932, 0, 0, 1, 0, -1.323960661799116, 0, 1, 0, 0, -0.43783535695796433},
     {-1001683624.4527573, -998319205.37417127, -2.9501771128029907}, 1e-12},
    // 2^-40*(s + 2^20)^2 exactly (conditioning 1.5e-5)
    {"double zero", 3,
     {kD40, (kR20 - 1) * (kR20 - 1) * kD40, -(kR20 - 2) * (kR20 - 2) * kD40, 1, -1, 0, 1, 0, -2},
     {-kR20, -kR20}, 1.5e-4},
    // 2^-48*(s + 2^16)^3 exactly (conditioning 9.8e-3)
    {"triple zero", 4,
     {std::ldexp(1.0, -48), std::ldexp(65535.0 * 65535.0 * 65535.0, -49),
      -std::ldexp(65534.0 * 65534.0 * 65534.0, -48), std::ldexp(65533.0 * 65533.0 * 65533.0, -49),
      1, -1, 0, 0, 1, 0, -2, 0, 1, 0, 0, -3},
     {-65536.0, -65536.0, -65536.0}, 0.1},
    // 2^-40*(s^2 - 2^40) (conditioning 2.3e-10)
    {"+- pair", 3, {kD40, kD40 * (1 - kR20 * kR20), -kD40 * (4 - kR20 * kR20), 1, -1, 0, 1, 0, -2},
     {-kR20, kR20}, 2.3e-9},
    // 2^-40*((s + 2^20)^2 + 2^38) (conditioning 5.8e-10)
    {"complex pair", 3,
     {kD40, kD40 * ((kR20 - 1) * (kR20 - 1) + kR20 * kR20 / 4),
      -kD40 * ((kR20 - 2) * (kR20 - 2) + kR20 * kR20 / 4), 1, -1, 0, 1, 0, -2},
     {cplx(-kR20, kR20 / 2), cplx(-kR20, -kR20 / 2)}, 5.8e-9},
    // 2^-20*(s^2 - 64^2) exactly, at 32*||A||_inf: the driver alone is off by 1e-12
    {"+- pair at 32*||A||", 3,
     {std::ldexp(1.0, -20), std::ldexp(1.0 - 4096.0, -20), -std::ldexp(4.0 - 4096.0, -20), 1, -1,
      0, 1, 0, -2},
     {-64.0, 64.0}, 4e-16},
    {"complex pair beside an ordinary zero, both phases", 4,
     {2.238922389311068e-10, -0.2210808466066514, -0.0001895916457865398, 0,
      0, 0.13619345066070843, -0.6217658598859037, 0.6190517613795238,
      0.01090856003696525, 0.09675714487037779, 0.4811731600936763, -0.16827599908502056,
      -0.8102005047955843, -0.019966721260973513, -1.03407410002991, -0.43588253790848186},
     {cplx(4618.6235027357594, 21920.376295212108), cplx(4618.6235027357594, -21920.376295212108),
      0.28839691159900583}, 1e-14, true},
};
// clang-format on

template <class T>
void checkFarCluster(const FarCluster& c) {
    std::vector<cplx> m(c.m.size());
    for (int i = 0; i < c.ld; ++i)
        for (int j = 0; j < c.ld; ++j) m[i + j * c.ld] = c.m[i * c.ld + j];
    PhaseRun<T> r(nrtest::asPath<T>(m), 0.0);
    if (c.phases) {
        r.deflate();
    } else {
        for (int j = 1; j < c.ld; ++j)
            r.reduced.normC = std::max(r.reduced.normC, std::abs(m[j * c.ld]));
    }
    r.zeros();
    EXPECT_EQ(caseTaken(r), Case::generalized);
    ASSERT_EQ(r.zr.size(), c.zeros.size());
    std::vector<bool> used(c.zeros.size(), false);
    for (std::size_t i = 0; i < r.zr.size(); ++i) {
        ASSERT_TRUE(std::isfinite(r.zr[i]) && std::isfinite(r.zi[i])) << i;
        if (!nrtest::kComplex<T> && r.zi[i] != 0.0) {
            // a pair: the positive member first, its mirror next
            ASSERT_GT(r.zi[i], 0.0) << i;
            ASSERT_LT(i + 1, r.zr.size());
            EXPECT_EQ(r.zr[i + 1], r.zr[i]);
            EXPECT_EQ(r.zi[i + 1], -r.zi[i]);
            ++i;
        }
    }
    for (const cplx& want : c.zeros) {
        bool found = false;
        for (std::size_t i = 0; i < r.zr.size() && !found; ++i) {
            if (used[i]) continue;
            if (std::abs(cplx(r.zr[i], r.zi[i]) - want) <= c.bound * std::abs(want))
                used[i] = found = true;
        }
        EXPECT_TRUE(found) << "zero " << want << " not among " << ::testing::PrintToString(r.zr)
                           << " + i*" << ::testing::PrintToString(r.zi);
    }
}

TEST(FarZeros, ClustersToTheirConditioning) {
    for (const FarCluster& c : kFarClusters) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("real path");
            checkFarCluster<double>(c);
        }
        {
            SCOPED_TRACE("complex path");
            checkFarCluster<cplx>(c);
        }
    }
}

}  // namespace
