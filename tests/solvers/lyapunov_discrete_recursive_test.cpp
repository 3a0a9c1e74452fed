// The recursive blocked discrete Lyapunov solver against the kernel it is built on: the factor
// over a table of orders and row counts (both sides of the crossover, leading dimensions
// larger than the row counts), small crossovers, ill-conditioned leading factors, zero
// columns of B (a zero diagonal entry of U), and the kernel's statuses for diagonal entries on
// or outside the unit circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"
#include "tests/solvers/lyapunov_recursive_support.hpp"

using namespace testkit;
using namespace numroots;
using namespace lyapunov_recursive_support;

namespace {

bool nonnegativeDiagonal(const Mat& U) {
    for (int j = 0; j < U.rows; ++j)
        if (U(j, j).real() < 0.0) return false;
    return true;
}

class LyapunovDiscreteRecursive : public testing::TestWithParam<std::tuple<Shape, bool>> {};

// The residual stays within 4 times the kernel's (or 10, the fixtures' bound on a scaled
// residual) and the solutions X = U^H*U agree to 1e-12*n relative to X's norm.
TEST_P(LyapunovDiscreteRecursive, MatchesKernel) {
    const auto [shape, complex] = GetParam();
    Rng rng(3000u + 17u * shape.n + shape.m + (complex ? 1u : 0u));
    const Mat A = rng.stableTriangular(Kind::discrete, shape.n, complex);
    const Mat B = rng.general(shape.m, shape.n, complex);
    int kernelInfo = -1, info = -1;
    const Mat Uk = kernelFactor(Kind::discrete, A, B, &kernelInfo);
    const Mat U = recursiveFactor(Kind::discrete, A, B, &info);
    ASSERT_EQ(kernelInfo, 0);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(upperWithRealDiagonal(U));
    EXPECT_TRUE(nonnegativeDiagonal(U));
    const double rk = scaledResidual(Kind::discrete, A, B, Uk);
    const double r = scaledResidual(Kind::discrete, A, B, U);
    EXPECT_LT(r, std::max(4.0 * rk, 10.0)) << "kernel's " << rk;
    EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * shape.n);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LyapunovDiscreteRecursive,
                         testing::Combine(testing::Values(Shape{1, 1}, Shape{10, 3}, Shape{32, 2},
                                                          Shape{33, 5}, Shape{64, 64}, Shape{65, 2},
                                                          Shape{100, 100}, Shape{150, 7},
                                                          Shape{257, 40}, Shape{90, 200},
                                                          Shape{70, 71}, Shape{130, 130}),
                                          testing::Bool()),
                         [](const auto& info) {
                             const Shape sh = std::get<0>(info.param);
                             return "n" + std::to_string(sh.n) + "_m" + std::to_string(sh.m) +
                                    (std::get<1>(info.param) ? "_complex" : "_real");
                         });

// Small crossovers: deep recursions, down to 1 x 1 kernel calls.
TEST(LyapunovDiscreteRecursiveCrossover, AnyCrossoverSolves) {
    for (int m : {5, 41}) {  // a square B is reduced to its triangle first
        Rng rng(54u + m);
        const Mat A = rng.stableTriangular(Kind::discrete, 41, true);
        const Mat B = rng.general(m, 41, true);
        int kernelInfo = -1;
        const Mat Uk = kernelFactor(Kind::discrete, A, B, &kernelInfo);
        for (int crossover : {1, 2, 3, 8, 40}) {
            int info = -1;
            const Mat U = recursiveFactor(Kind::discrete, A, B, &info, crossover);
            EXPECT_EQ(info, 0) << m << " " << crossover;
            EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * 41) << m << " " << crossover;
            EXPECT_LT(scaledResidual(Kind::discrete, A, B, U), 10.0) << m << " " << crossover;
        }
    }
}

// Diagonal entries near zero and near the unit circle side by side: M = U_TL*A_TL*U_TL^-1 then
// has entries of very different size, and U_TL is ill-conditioned.
TEST(LyapunovDiscreteRecursiveSpread, NearZeroAndNearCircle) {
    Rng rng(55);
    Mat A = rng.stableTriangular(Kind::discrete, 120, true);
    for (int j = 0; j < 120; ++j)
        A(j, j) = std::polar(j % 3 == 0 ? 1e-8 : (j % 3 == 1 ? 0.999 : 0.5), 0.7 * j);
    const Mat B = rng.general(2, 120, true);
    int kernelInfo = -1, info = -1;
    const Mat Uk = kernelFactor(Kind::discrete, A, B, &kernelInfo);
    const Mat U = recursiveFactor(Kind::discrete, A, B, &info);
    ASSERT_EQ(kernelInfo, 0);
    ASSERT_EQ(info, 0);
    const double rk = scaledResidual(Kind::discrete, A, B, Uk);
    EXPECT_LT(scaledResidual(Kind::discrete, A, B, U), std::max(4.0 * rk, 10.0));
    EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * 120);
}

// Zero leading columns of B give zero rows of U, which the kernel skips: the leading block's
// factor is singular there (G's column is then chosen, not computed from U_TL^-1), in a leaf,
// across a split and into the trailing block.
TEST(LyapunovDiscreteRecursiveZeroColumn, MatchesKernel) {
    for (int zeroColumn : {0, 5, 48, 70}) {
        Rng rng(56u + zeroColumn);
        const Mat A = rng.stableTriangular(Kind::discrete, 130, true);
        Mat B = rng.general(3, 130, true);
        for (int j = 0; j <= zeroColumn; ++j) B(0, j) = B(1, j) = B(2, j) = 0.0;
        int kernelInfo = -1, info = -1;
        const Mat Uk = kernelFactor(Kind::discrete, A, B, &kernelInfo);
        const Mat U = recursiveFactor(Kind::discrete, A, B, &info);
        ASSERT_EQ(kernelInfo, 0);
        ASSERT_EQ(info, 0);
        EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * 130);
        EXPECT_LT(scaledResidual(Kind::discrete, A, B, U), 10.0);
    }
}

// One row of B with a first column deep in the subnormal range: u(1,1) is subnormal and its
// reciprocal overflows (NaN and a wrong status before the fix). With small crossovers the
// column meets the leaves and the splits as well as the kernel.
TEST(LyapunovDiscreteRecursiveTinyColumn, MatchesKernel) {
    for (double tiny : {1e-310, 5e-324}) {
        Rng rng(59u);
        const Mat A = rng.stableTriangular(Kind::discrete, 41, true);
        Mat B = rng.general(1, 41, true);
        B(0, 0) = tiny;
        int kernelInfo = -1;
        const Mat Uk = kernelFactor(Kind::discrete, A, B, &kernelInfo);
        ASSERT_EQ(kernelInfo, 0);
        EXPECT_LT(scaledResidual(Kind::discrete, A, B, Uk), 10.0) << tiny;
        for (int crossover : {0, 1, 3, 8}) {
            int info = -1;
            const Mat U = recursiveFactor(Kind::discrete, A, B, &info, crossover);
            ASSERT_EQ(info, 0) << tiny << " " << crossover;
            EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * 41) << tiny << " " << crossover;
            EXPECT_LT(scaledResidual(Kind::discrete, A, B, U), 10.0) << tiny << " " << crossover;
        }
    }
}

// Diagonal entries of A with modulus 1 (status 1) or > 1 (status 2) anywhere: the kernel's
// status, the first failing entry in order 1..n deciding.
struct BadDiagonal {
    int n;
    std::vector<std::pair<int, double>> entries;  // (0-based position, modulus)
};
void PrintTo(const BadDiagonal& c, std::ostream* os) {
    *os << "n" << c.n << " with " << c.entries.size() << " bad entries";
}

class LyapunovDiscreteRecursiveStatus : public testing::TestWithParam<BadDiagonal> {};

TEST_P(LyapunovDiscreteRecursiveStatus, IsTheKernels) {
    const BadDiagonal c = GetParam();
    Rng rng(57u + c.n);
    Mat A = rng.stableTriangular(Kind::discrete, c.n, true);
    for (const auto& [i, modulus] : c.entries)
        A(i, i) = modulus == 1.0 ? cplx(0.0, -1.0) : std::polar(modulus, 0.3);
    const Mat B = rng.general(4, c.n, true);
    int kernelInfo = -1, info = -1;
    kernelFactor(Kind::discrete, A, B, &kernelInfo);
    recursiveFactor(Kind::discrete, A, B, &info);
    ASSERT_NE(kernelInfo, 0);
    EXPECT_EQ(info, kernelInfo);
}

INSTANTIATE_TEST_SUITE_P(Cases, LyapunovDiscreteRecursiveStatus,
                         testing::Values(BadDiagonal{10, {{3, 1.0}}}, BadDiagonal{10, {{9, 1.5}}},
                                         BadDiagonal{200, {{0, 1.0}}},
                                         BadDiagonal{200, {{150, 1.01}}},
                                         BadDiagonal{200, {{70, 1.0}, {150, 2.0}}},
                                         BadDiagonal{200, {{30, 3.0}, {120, 1.0}}},
                                         BadDiagonal{200, {{199, 1.0}}}));

// Arguments as -position; m = 0 and n = 0 return status 0 at once.
TEST(LyapunovDiscreteRecursiveArguments, AreChecked) { expectArgumentsChecked(Kind::discrete, 58); }

}  // namespace
