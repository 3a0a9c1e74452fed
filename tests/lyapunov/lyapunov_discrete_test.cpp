// lyapunovFactorDiscrete: worked examples, status returns and the state they leave,
// residuals over a table of shapes (single-row B included), and the cases that touch nothing.
// Every buffer is allocated at exactly its documented size, so that overruns show under ASan.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kernels/kernels.hpp"
#include "tests/lyapunov/lyapunov_fixtures.hpp"

using namespace lyaptest;

namespace {

struct Outcome {
    Mat U, B;
    int info = -99;
};

// Runs the kernel on copies; U starts as u0 (zeros unless given).
Outcome solve(const Mat& A, const Mat& B, const Mat* u0 = nullptr) {
    const int n = A.rows;
    Outcome r;
    r.B = B;
    r.U = u0 ? *u0 : Mat(n, n);
    std::vector<cplx> work(n > 0 ? discreteWorkSize(n) : 0);
    lyapunovFactorDiscrete(n, B.rows, A.data(), r.B.data(), r.U.data(), work.data(), &r.info);
    return r;
}

// The upper triangle of the m x (n-first) block of B from column `first` on: the right-hand
// factor of the trailing problem (below its diagonal B holds scratch).
Mat trailingFactor(const Mat& b, int first) {
    Mat t(b.rows, b.cols - first);
    for (int j = 0; j < t.cols; ++j)
        for (int i = 0; i <= j && i < b.rows; ++i) t(i, j) = b(i, first + j);
    return t;
}

// Residual bound in units of eps*((||A||^2 + 1) ||X|| + ||B||^2): the measured worst case over
// the shape table is about 0.5 (n up to 60); 100 leaves room for other BLAS builds.
constexpr double kResidualBound = 100.0;

}  // namespace

TEST(LyapunovDiscrete, WorkedExamples) {
    const double r3 = std::sqrt(3.0);
    const cplx i1(0.0, 1.0);
    struct Case {
        const char* name;
        Mat A, B, U;
        double tol;
    } cases[] = {
        {"real", fromRows(2, 2, {0.5, 1.0, 0.0, 0.5}), fromRows(2, 2, {1.0, 0.0, 0.0, 1.0}),
         fromRows(2, 2, {2.0 / r3, 4.0 / (3.0 * r3), 0.0, 10.0 / (3.0 * r3)}), 1e-14},
        {"complex", fromRows(2, 2, {0.5 * i1, 1.0, 0.0, 0.5}), fromRows(2, 2, {1.0, 0.0, 0.0, 1.0}),
         fromRows(2, 2, {2.0 / r3, (-4.0 - 16.0 * i1) / (17.0 * r3), 0.0, 1.608799}), 1e-6},
        // the factorisation returns r(1,1) = -sqrt(2): u(1,1) takes its sign
        {"negative r11", fromRows(2, 2, {0.5, 1.0, 0.0, 0.5}), fromRows(2, 2, {1.0, 1.0, 1.0, 0.0}),
         fromRows(2, 2, {-std::sqrt(2.0) / std::sqrt(0.75), -1.905159, 0.0, 2.325383}), 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = solve(c.A, c.B);
        EXPECT_EQ(r.info, 0);
        expectNear(r.U, c.U, c.tol);
        EXPECT_TRUE(upperWithRealDiagonal(r.U));
        EXPECT_LT(scaledResidual(Kind::discrete, c.A, c.B, r.U), kResidualBound);
    }
}

// A failing diagonal entry at step p ends the call with rows p.. of U untouched, while the
// rows above and the right-hand factor left in B are the partial solution:
// A^H*X1*A - X1 + B^H*B = diag(0, T^H*T), X1 from rows 0..p-1 of U, T the upper triangle of
// B(:, p:n). At p = 0 this checks the factorisation alone.
TEST(LyapunovDiscrete, StatusCodesAndStateLeft) {
    struct Case {
        std::vector<std::pair<int, cplx>> diagonal;  // (index, value) put on A's diagonal
        int info, step;                              // expected status, 0-based failing step
    } cases[] = {
        {{{0, cplx(1.0, 0.0)}}, 1, 0},
        {{{0, cplx(0.0, -1.0)}}, 1, 0},
        {{{0, cplx(1.5, 0.0)}}, 2, 0},
        {{{2, cplx(-1.0, 0.0)}}, 1, 2},
        {{{4, cplx(0.0, 2.0)}}, 2, 4},
        {{{1, cplx(-0.8, 0.9)}}, 2, 1},
        {{{1, cplx(0.0, 1.0)}, {3, cplx(3.0, 0.0)}}, 1, 1},  // the first failure in loop order
        {{{1, cplx(1.0, 1.0)}, {3, cplx(-1.0, 0.0)}}, 2, 1},
    };
    const int n = 5;
    Rng rng(12);
    for (int m : {1, 3, 7})
        for (const Case& c : cases) {
            SCOPED_TRACE("m " + std::to_string(m) + ", failing step " + std::to_string(c.step) +
                         ", info " + std::to_string(c.info));
            Mat A = rng.stableTriangular(Kind::discrete, n, true);
            for (const auto& [idx, value] : c.diagonal) A(idx, idx) = value;
            const Mat B = rng.general(m, n, true);
            Mat u0(n, n);
            const std::vector<cplx> marks = sentinel(u0.v.size());
            for (int j = 0; j < n; ++j)
                for (int i = c.step; i < n; ++i) u0(i, j) = marks[i + j * n];

            const Outcome r = solve(A, B, &u0);
            EXPECT_EQ(r.info, c.info);
            bool untouched = true;
            for (int j = 0; j < n; ++j)
                for (int i = c.step; i < n; ++i) untouched &= r.U(i, j) == u0(i, j);
            EXPECT_TRUE(untouched) << "rows from the failing step on were written";

            Mat partial = r.U;
            for (int j = 0; j < n; ++j)
                for (int i = c.step; i < n; ++i) partial(i, j) = 0.0;
            EXPECT_LT(
                scaledResidual(Kind::discrete, A, B, partial, c.step, trailingFactor(r.B, c.step)),
                kResidualBound);
        }
}

TEST(LyapunovDiscrete, NaNPassesTheStabilityTest) {
    const Mat B = fromRows(2, 3, {1.0, 2.0, 0.5, -1.0, 0.0, 3.0});
    Mat A = fromRows(3, 3, {cplx(kNaN, 0.0), 1.0, 0.5, 0.0, -0.5, 0.25, 0.0, 0.0, 0.5});
    Outcome r = solve(A, B);
    EXPECT_EQ(r.info, 0);
    EXPECT_TRUE(std::isnan(r.U(0, 0).real()));
    EXPECT_TRUE(std::isnan(r.U(2, 2).real()));

    A(2, 2) = 1.25;  // a later unstable entry still ends the call
    r = solve(A, B);
    EXPECT_EQ(r.info, 2);
}

// m = 1 with complex data relies on the leading entry of each new first row being made real
// (no rotation does it for a single row).
TEST(LyapunovDiscrete, ResidualOverShapes) {
    struct Shape {
        int n, m;
    } shapes[] = {{1, 1},  {1, 4},  {2, 1},   {3, 3},   {5, 1},  {5, 2},  {8, 1},  {8, 8},
                  {8, 13}, {17, 4}, {31, 31}, {40, 55}, {60, 1}, {60, 7}, {60, 60}};
    Rng rng(2025);
    double worst = 0.0;
    for (const Shape& s : shapes)
        for (bool complex : {true, false}) {
            SCOPED_TRACE("n=" + std::to_string(s.n) + " m=" + std::to_string(s.m) +
                         (complex ? " complex" : " real"));
            const Mat A = rng.stableTriangular(Kind::discrete, s.n, complex);
            const Mat B = rng.general(s.m, s.n, complex);
            const Outcome r = solve(A, B);
            ASSERT_EQ(r.info, 0);
            EXPECT_TRUE(upperWithRealDiagonal(r.U));
            // after the first row, the rotations (or a single row's scaling) leave the
            // leading entries nonnegative
            for (int i = 1; i < s.n; ++i) EXPECT_GE(r.U(i, i).real(), 0.0);
            if (!complex) {
                for (const cplx& x : r.U.v) ASSERT_EQ(x.imag(), 0.0) << "real data, complex U";
            }
            const double res = scaledResidual(Kind::discrete, A, B, r.U);
            EXPECT_LT(res, kResidualBound);
            worst = std::max(worst, res);
        }
    RecordProperty("worst_scaled_residual", std::to_string(worst));
}

// A single complex row whose leading entry is exactly zero skips the update; the rest of the
// row is then the next factor's first row and must be made real-led too. A = 0.5*I,
// B = [0, i]: X = diag(0, 4/3).
TEST(LyapunovDiscrete, SingleRowWithZeroLeadingEntry) {
    const Mat A = fromRows(2, 2, {0.5, 0.0, 0.0, 0.5});
    const Mat B = fromRows(1, 2, {0.0, cplx(0.0, 1.0)});
    const Outcome r = solve(A, B);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.U(0, 0), cplx(0.0, 0.0));
    EXPECT_NEAR(r.U(1, 1).real(), 2.0 / std::sqrt(3.0), 1e-15);
    EXPECT_LT(scaledResidual(Kind::discrete, A, B, r.U), kResidualBound);
}

// m = 0 returns at once, even for an unstable A; n = 0 does nothing (and hands the
// factorisation no illegal workspace length); n = 1 gives |u| = ||b|| / sqrt(1 - |a|^2).
TEST(LyapunovDiscrete, EmptyAndScalarProblems) {
    {
        SCOPED_TRACE("m = 0");
        const int n = 3;
        std::vector<cplx> a = sentinel(n * n), b = sentinel(4), u = sentinel(n * n),
                          w = sentinel(discreteWorkSize(n));
        for (int i = 0; i < n; ++i) a[i * (n + 1)] = cplx(5.0, 0.0);
        const std::vector<cplx> a1 = a, b1 = b, u1 = u, w1 = w;
        int info = -1;
        lyapunovFactorDiscrete(n, 0, a.data(), b.data(), u.data(), w.data(), &info);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(sameBits(a, a1) && sameBits(b, b1) && sameBits(u, u1) && sameBits(w, w1));
    }
    for (int m : {1, 3}) {
        SCOPED_TRACE("n = 0, m = " + std::to_string(m));
        std::vector<cplx> a = sentinel(1), b = sentinel(m), u = sentinel(1), w = sentinel(1);
        const std::vector<cplx> b1 = b, u1 = u, w1 = w;
        int info = -1;
        EXPECT_NO_THROW(
            lyapunovFactorDiscrete(0, m, a.data(), b.data(), u.data(), w.data(), &info));
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(sameBits(b, b1) && sameBits(u, u1) && sameBits(w, w1));
    }
    {
        SCOPED_TRACE("n = 1");
        const Mat A = fromRows(1, 1, {cplx(0.36, 0.48)});  // |a| = 0.6
        const Mat B = fromRows(3, 1, {cplx(1.0, 2.0), cplx(-2.0, 0.0), cplx(0.0, -4.0)});
        const Outcome r = solve(A, B);
        EXPECT_EQ(r.info, 0);
        EXPECT_NEAR(std::abs(r.U(0, 0).real()), 5.0 / 0.8, 1e-14);
        EXPECT_EQ(r.U(0, 0).imag(), 0.0);
    }
}

// A zero leading column (r(1,1) = 0) gives u(1,1) = 0: row 1 of U right of the diagonal keeps
// what it held, the first row of R passes unchanged into the re-triangularisation, and the
// factor (with the zeros the caller passes in that row) still solves the equation.
TEST(LyapunovDiscrete, ZeroColumnSkipsTheRow) {
    const int n = 5;
    struct Case {
        int m;
        bool complex;
    } cases[] = {{2, true}, {4, true}, {9, true}, {1, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("m " + std::to_string(c.m) + (c.complex ? " complex" : " real"));
        Rng rng(31 + c.m);
        const Mat A = rng.stableTriangular(Kind::discrete, n, c.complex);
        Mat B = rng.general(c.m, n, c.complex);
        for (int i = 0; i < c.m; ++i) B(i, 0) = 0.0;
        Mat u0(n, n);
        const std::vector<cplx> marks = sentinel(n);
        for (int j = 1; j < n; ++j) u0(0, j) = marks[j];

        const Outcome r = solve(A, B, &u0);
        ASSERT_EQ(r.info, 0);
        EXPECT_EQ(r.U(0, 0), cplx(0.0, 0.0));
        for (int j = 1; j < n; ++j) EXPECT_EQ(r.U(0, j), u0(0, j));
        Mat U = r.U;
        for (int j = 1; j < n; ++j) U(0, j) = 0.0;
        EXPECT_TRUE(upperWithRealDiagonal(U));
        EXPECT_LT(scaledResidual(Kind::discrete, A, B, U), kResidualBound);
    }
}
