// lyapunovFactorContinuous: worked examples, status returns and the state they leave,
// residuals over a table of shapes, and the cases that touch nothing.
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
    std::vector<cplx> work;
    int info = -99;
};

// Runs the kernel on copies; U starts as u0 (zeros unless given).
Outcome solve(const Mat& A, const Mat& B, const Mat* u0 = nullptr) {
    const int n = A.rows;
    Outcome r;
    r.B = B;
    r.U = u0 ? *u0 : Mat(n, n);
    r.work.assign(n > 0 ? continuousWorkSize(n) : 0, cplx(0.0, 0.0));
    lyapunovFactorContinuous(n, B.rows, A.data(), r.B.data(), r.U.data(), r.work.data(), &r.info);
    return r;
}

// Columns first.. of B.
Mat trailingColumns(const Mat& b, int first) {
    Mat t(b.rows, b.cols - first);
    for (int j = first; j < b.cols; ++j)
        for (int i = 0; i < b.rows; ++i) t(i, j - first) = b(i, j);
    return t;
}

// Residual bound in units of eps*(||A|| ||X|| + ||B||^2): the measured worst case over the
// shape table is about 0.5 (n up to 60); 100 leaves room for other BLAS builds.
constexpr double kResidualBound = 100.0;

}  // namespace

TEST(LyapunovContinuous, WorkedExamples) {
    const double r2 = std::sqrt(2.0);
    const cplx i1(0.0, 1.0);
    struct Case {
        const char* name;
        Mat A, B, U, Bout;
    } cases[] = {
        {"real", fromRows(2, 2, {-0.5, 1.0, 0.0, -0.5}), fromRows(2, 2, {1.0, 0.0, 0.0, 1.0}),
         fromRows(2, 2, {1.0, 1.0, 0.0, r2}), fromRows(2, 2, {1.0, -1.0, 0.0, 1.0})},
        {"complex", fromRows(2, 2, {-1.0 + i1, 1.0, 0.0, -1.0}),
         fromRows(2, 2, {1.0, 0.0, 0.0, 1.0}),
         fromRows(2, 2, {1.0 / r2, (2.0 - i1) / (5.0 * r2), 0.0, std::sqrt(0.6)}),
         fromRows(2, 2, {1.0, -0.4 + 0.2 * i1, 0.0, 1.0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = solve(c.A, c.B);
        EXPECT_EQ(r.info, 0);
        expectNear(r.U, c.U, 1e-15);
        expectNear(r.B, c.Bout, 1e-15);
        EXPECT_TRUE(upperWithRealDiagonal(r.U));
    }
}

// A failing diagonal entry at step p ends the call with rows p.. of U untouched, while the
// rows above and the columns p.. of B are the partial factor and the trailing right-hand
// factor: A^H*X1 + X1*A + B^H*B = diag(0, T^H*T) with X1 from rows 0..p-1, T = B(:, p:n).
TEST(LyapunovContinuous, StatusCodesAndStateLeft) {
    struct Case {
        std::vector<std::pair<int, cplx>> diagonal;  // (index, value) put on A's diagonal
        int info, step;                              // expected status, 0-based failing step
    } cases[] = {
        {{{0, cplx(0.0, 0.0)}}, 1, 0},
        {{{0, cplx(-0.0, 1.5)}}, 1, 0},
        {{{0, cplx(0.5, 0.0)}}, 2, 0},
        {{{2, cplx(0.0, 2.0)}}, 1, 2},
        {{{4, cplx(1e-300, -1.0)}}, 2, 4},
        {{{1, cplx(3.0, -1.0)}}, 2, 1},
        {{{1, cplx(0.0, 0.0)}, {3, cplx(1.0, 0.0)}}, 1, 1},  // the first failure in loop order
        {{{1, cplx(1.0, 0.0)}, {3, cplx(-0.0, 0.0)}}, 2, 1},
    };
    const int n = 5, m = 3;
    Rng rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE("failing step " + std::to_string(c.step) + ", info " + std::to_string(c.info));
        Mat A = rng.stableTriangular(Kind::continuous, n, true);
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
        for (int i = 0; i < m; ++i) EXPECT_EQ(r.B(i, 0), B(i, 0)) << "column 0 of B changed";
        if (c.step == 0) {
            EXPECT_TRUE(sameBits(r.B.v, B.v));
        }

        Mat partial = r.U;
        for (int j = 0; j < n; ++j)
            for (int i = c.step; i < n; ++i) partial(i, j) = 0.0;
        EXPECT_LT(
            scaledResidual(Kind::continuous, A, B, partial, c.step, trailingColumns(r.B, c.step)),
            kResidualBound);
    }
}

TEST(LyapunovContinuous, NaNPassesTheStabilityTest) {
    const Mat B = fromRows(2, 3, {1.0, 2.0, 0.5, -1.0, 0.0, 3.0});
    Mat A = fromRows(3, 3, {kNaN, 1.0, 0.5, 0.0, -1.0, 2.0, 0.0, 0.0, -2.0});
    Outcome r = solve(A, B);
    EXPECT_EQ(r.info, 0);
    EXPECT_TRUE(std::isnan(r.U(0, 0).real()));
    EXPECT_TRUE(std::isnan(r.U(2, 2).real()));

    A(2, 2) = 0.5;  // a later unstable entry still ends the call
    r = solve(A, B);
    EXPECT_EQ(r.info, 2);
}

TEST(LyapunovContinuous, ResidualOverShapes) {
    struct Shape {
        int n, m;
    } shapes[] = {{1, 1},  {1, 4},  {2, 1},   {3, 3},   {5, 2},  {8, 1},  {8, 8},
                  {8, 13}, {17, 4}, {31, 31}, {40, 55}, {60, 7}, {60, 60}};
    Rng rng(2024);
    double worst = 0.0;
    for (const Shape& s : shapes)
        for (bool complex : {true, false}) {
            SCOPED_TRACE("n=" + std::to_string(s.n) + " m=" + std::to_string(s.m) +
                         (complex ? " complex" : " real"));
            const Mat A = rng.stableTriangular(Kind::continuous, s.n, complex);
            const Mat B = rng.general(s.m, s.n, complex);
            const Outcome r = solve(A, B);
            ASSERT_EQ(r.info, 0);
            EXPECT_TRUE(upperWithRealDiagonal(r.U));
            for (int i = 0; i < s.n; ++i) EXPECT_GE(r.U(i, i).real(), 0.0);
            if (!complex) {
                for (const cplx& x : r.U.v) ASSERT_EQ(x.imag(), 0.0) << "real data, complex U";
            }
            const double res = scaledResidual(Kind::continuous, A, B, r.U);
            EXPECT_LT(res, kResidualBound);
            worst = std::max(worst, res);
        }
    RecordProperty("worst_scaled_residual", std::to_string(worst));
}

// m = 0 returns at once, even for an unstable A; n = 0 does nothing; n = 1 reads B only.
TEST(LyapunovContinuous, EmptyAndScalarProblems) {
    {
        SCOPED_TRACE("m = 0");
        const int n = 3;
        const std::vector<cplx> a0 = sentinel(n * n);  // diagonal with Re > 0 included
        std::vector<cplx> a = a0, b = sentinel(4), u = sentinel(n * n),
                          w = sentinel(continuousWorkSize(n));
        for (int i = 0; i < n; ++i) a[i * (n + 1)] = cplx(5.0, 0.0);
        const std::vector<cplx> a1 = a, b1 = b, u1 = u, w1 = w;
        int info = -1;
        lyapunovFactorContinuous(n, 0, a.data(), b.data(), u.data(), w.data(), &info);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(sameBits(a, a1) && sameBits(b, b1) && sameBits(u, u1) && sameBits(w, w1));
    }
    {
        SCOPED_TRACE("n = 0");
        std::vector<cplx> a = sentinel(1), b = sentinel(2), u = sentinel(1), w = sentinel(1);
        const std::vector<cplx> b1 = b, u1 = u, w1 = w;
        int info = -1;
        lyapunovFactorContinuous(0, 2, a.data(), b.data(), u.data(), w.data(), &info);
        EXPECT_EQ(info, 0);
        EXPECT_TRUE(sameBits(b, b1) && sameBits(u, u1) && sameBits(w, w1));
    }
    {
        SCOPED_TRACE("n = 1");
        const Mat A = fromRows(1, 1, {cplx(-0.125, 4.0)});
        const Mat B = fromRows(3, 1, {cplx(1.0, 2.0), cplx(-2.0, 0.0), cplx(0.0, -4.0)});
        std::vector<cplx> w = sentinel(continuousWorkSize(1));
        const std::vector<cplx> w1 = w;
        Mat Bc = B, U(1, 1);
        int info = -1;
        lyapunovFactorContinuous(1, 3, A.data(), Bc.data(), U.data(), w.data(), &info);
        EXPECT_EQ(info, 0);
        EXPECT_NEAR(U(0, 0).real(), 5.0 / std::sqrt(0.25), 1e-14);
        EXPECT_EQ(U(0, 0).imag(), 0.0);
        EXPECT_TRUE(sameBits(Bc.v, B.v));
        EXPECT_TRUE(sameBits(w, w1));
    }
}

// A column of the corrected B that is zero at step p gives u(p,p) = 0: row p of U right of
// the diagonal keeps what it held, B is not updated in that step, and the factor (with the
// zeros the caller passes in that row) still solves the equation.
TEST(LyapunovContinuous, ZeroColumnSkipsTheRow) {
    const int n = 5, m = 3;
    for (int p : {0, 1}) {
        SCOPED_TRACE("zero column " + std::to_string(p));
        Rng rng(7 + p);
        Mat A = rng.stableTriangular(Kind::continuous, n, true);
        Mat B = rng.general(m, n, true);
        for (int i = 0; i < m; ++i) B(i, p) = 0.0;
        // with a(0,1) = 0 too, step 0 leaves column 1 of B zero
        if (p == 1) A(0, 1) = 0.0;
        Mat u0(n, n);
        const std::vector<cplx> marks = sentinel(n);
        for (int j = p + 1; j < n; ++j) u0(p, j) = marks[j];

        const Outcome r = solve(A, B, &u0);
        ASSERT_EQ(r.info, 0);
        EXPECT_EQ(r.U(p, p), cplx(0.0, 0.0));
        for (int j = p + 1; j < n; ++j) EXPECT_EQ(r.U(p, j), u0(p, j));
        if (p == 0) {  // only step 0 updates column 1
            for (int i = 0; i < m; ++i) EXPECT_EQ(r.B(i, 1), B(i, 1));
        }
        Mat U = r.U;
        for (int j = p + 1; j < n; ++j) U(p, j) = 0.0;
        EXPECT_LT(scaledResidual(Kind::continuous, A, B, U), kResidualBound);
    }
}

// Entries below A's diagonal are copied into the workspace but change no output.
TEST(LyapunovContinuous, EntriesBelowTheDiagonalDoNotMatter) {
    const int n = 6, m = 4;
    Rng rng(99);
    const Mat A = rng.stableTriangular(Kind::continuous, n, true);
    const Mat B = rng.general(m, n, true);
    Mat dirty = A;
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i)
            dirty(i, j) = (i + j) % 2 ? cplx(kNaN, 1.0) : cplx(1e300, -1e300);
    const Outcome clean = solve(A, B), r = solve(dirty, B);
    EXPECT_EQ(r.info, clean.info);
    EXPECT_TRUE(sameBits(r.U.v, clean.U.v));
    EXPECT_TRUE(sameBits(r.B.v, clean.B.v));
}
