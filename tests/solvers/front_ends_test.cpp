// The full-matrix front ends: residuals of the three equations for general real and complex
// data (with leading dimensions larger than the row counts), the real overloads against the
// complex ones, SLICOT's SB03OD on its published example and on random data, and a status for
// every failure a caller can cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"

using namespace testkit;
using namespace numroots;

#if NR_HAVE_SLICOT
extern "C" void sb03od_(const char* dico, const char* fact, const char* trans, const int* n,
                        const int* m, double* a, const int* lda, double* q, const int* ldq,
                        double* b, const int* ldb, double* scale, double* wr, double* wi,
                        double* dwork, const int* ldwork, int* info, std::size_t, std::size_t,
                        std::size_t);
#endif

namespace {

// A general n x n matrix whose eigenvalues lie in the region of `kind`: G/sqrt(n) - 2.5*I
// (continuous; the spectrum lies near the disc of radius 1 around -2.5) or 0.5*G/sqrt(n)
// (discrete; spectral radius about 0.5), G with entries in [-1, 1]^2.
Mat stableGeneral(Rng& rng, Kind kind, int n, bool complex) {
    Mat a = rng.general(n, n, complex);
    const double s = (kind == Kind::continuous ? 1.0 : 0.5) * std::sqrt(3.0 / n);
    for (cplx& x : a.v) x *= s;
    if (kind == Kind::continuous)
        for (int i = 0; i < n; ++i) a(i, i) -= 2.5;
    return a;
}

// Column-major storage of M with leading dimension M.rows + pad, `fill` in the padding.
template <class T>
std::vector<T> withPadding(const Mat& M, int pad, T fill, int* ld) {
    *ld = std::max(1, M.rows + pad);
    std::vector<T> v(static_cast<std::size_t>(*ld) * std::max(1, M.cols), fill);
    for (int j = 0; j < M.cols; ++j)
        for (int i = 0; i < M.rows; ++i) {
            if constexpr (std::is_same_v<T, double>)
                v[i + static_cast<std::size_t>(j) * *ld] = M(i, j).real();
            else
                v[i + static_cast<std::size_t>(j) * *ld] = M(i, j);
        }
    return v;
}

template <class T>
Mat withoutPadding(const std::vector<T>& v, int ld, int r, int c) {
    Mat M(r, c);
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < r; ++i) M(i, j) = v[i + static_cast<std::size_t>(j) * ld];
    return M;
}

// The front end of `kind` on padded copies with a NaN workspace of exactly the documented
// size; the padding of U must stay as it was.
template <class T>
Mat lyapunovFront(Kind kind, const Mat& A, const Mat& B, int* info) {
    const int n = A.rows, m = B.rows;
    const T nan = T(kNaN);
    int lda = 0, ldb = 0, ldu = 0;
    const std::vector<T> a = withPadding<T>(A, 2, nan, &lda), b = withPadding<T>(B, 3, nan, &ldb);
    std::vector<T> u = withPadding<T>(Mat(n, n, kNaNc), 1, T(-7.0), &ldu);
    const std::size_t size = kind == Kind::continuous
                                 ? numroots::lyapunovFactorContinuousGeneralWorkSize(n, m)
                                 : numroots::lyapunovFactorDiscreteGeneralWorkSize(n, m);
    std::vector<cplx> work = poisoned(size);
    *info = -99;
    if (kind == Kind::continuous)
        numroots::lyapunovFactorContinuousGeneral(n, m, a.data(), lda, b.data(), ldb, u.data(), ldu,
                                                  work.data(), work.size(), info);
    else
        numroots::lyapunovFactorDiscreteGeneral(n, m, a.data(), lda, b.data(), ldb, u.data(), ldu,
                                                work.data(), work.size(), info);
    for (int j = 0; j < n; ++j) EXPECT_EQ(u[n + static_cast<std::size_t>(j) * ldu], T(-7.0));
    return withoutPadding(u, ldu, n, n);
}

bool upperWithNonnegativeRealDiagonal(const Mat& u) {
    if (!upperWithRealDiagonal(u)) return false;
    for (int i = 0; i < u.rows; ++i)
        if (!(u(i, i).real() >= 0.0)) return false;
    return true;
}

// --------------------------------------------------------------------------------------------
// Lyapunov: residuals over shapes, real and complex.

struct Shape {
    int n, m;
};
void PrintTo(const Shape& sh, std::ostream* os) { *os << "n" << sh.n << "_m" << sh.m; }

class LyapunovFront : public testing::TestWithParam<std::tuple<Kind, Shape, bool>> {};

// The residual in units of eps*(norms) stays at the kernels' level, U is upper triangular
// with a real nonnegative diagonal, and for real data the real overload gives the complex
// one's factor.
TEST_P(LyapunovFront, SolvesGeneralEquation) {
    const auto [kind, shape, complex] = GetParam();
    const int n = shape.n, m = shape.m;
    Rng rng(900u + 31u * n + 7u * m + (complex ? 1u : 0u) + (kind == Kind::discrete ? 2u : 0u));
    const Mat A = stableGeneral(rng, kind, n, complex);
    const Mat B = rng.general(m, n, complex);
    int info = -1;
    const Mat U = lyapunovFront<cplx>(kind, A, B, &info);
    ASSERT_EQ(info, numroots::kSolved);
    EXPECT_TRUE(upperWithNonnegativeRealDiagonal(U));
    EXPECT_LT(scaledResidual(kind, A, B, U), 30.0);
    if (!complex) {
        int realInfo = -1;
        const Mat Ur = lyapunovFront<double>(kind, A, B, &realInfo);
        ASSERT_EQ(realInfo, numroots::kSolved);
        EXPECT_TRUE(upperWithNonnegativeRealDiagonal(Ur));
        EXPECT_LT(scaledResidual(kind, A, B, Ur), 30.0);
        expectNear(Ur, U, 1e-10 * std::max(1.0, normF(U)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LyapunovFront,
    testing::Combine(testing::Values(Kind::continuous, Kind::discrete),
                     testing::Values(Shape{1, 1}, Shape{2, 1}, Shape{6, 3}, Shape{20, 20},
                                     Shape{25, 60}, Shape{40, 1}, Shape{80, 30}),
                     testing::Bool()),
    [](const auto& info) {
        const Shape sh = std::get<1>(info.param);
        return std::string(std::get<0>(info.param) == Kind::continuous ? "cont" : "disc") + "_n" +
               std::to_string(sh.n) + "_m" + std::to_string(sh.m) +
               (std::get<2>(info.param) ? "_complex" : "_real");
    });

// m = 0: X = 0 and U = 0 for a stable A; n = 0 touches nothing but the status.
TEST(LyapunovFrontEmpty, GivesZeroFactor) {
    Rng rng(8);
    for (Kind kind : {Kind::continuous, Kind::discrete}) {
        const Mat A = stableGeneral(rng, kind, 4, true);
        int info = -1;
        const Mat U = lyapunovFront<cplx>(kind, A, Mat(0, 4), &info);
        EXPECT_EQ(info, numroots::kSolved);
        EXPECT_EQ(normF(U), 0.0);
        info = -1;
        numroots::lyapunovFactorContinuousGeneral(0, 3, static_cast<const cplx*>(nullptr), 1,
                                                  nullptr, 3, nullptr, 1, nullptr, 0, &info);
        EXPECT_EQ(info, numroots::kSolved);
    }
}

#if NR_HAVE_SLICOT
// U from SB03OD (FACT = 'N', TRANS = 'N': A^T*X + X*A = -scale^2*B^T*B, B m x n in a buffer
// of max(m,n) rows), scaled back.
Mat sb03odFactor(Kind kind, const Mat& A, const Mat& B) {
    const int n = A.rows, m = B.rows, ldb = std::max(n, m);
    std::vector<double> a(n * n), q(n * n), b(static_cast<std::size_t>(ldb) * n, 0.0), wr(n), wi(n);
    for (int t = 0; t < n * n; ++t) a[t] = A.v[t].real();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) b[i + static_cast<std::size_t>(j) * ldb] = B(i, j).real();
    const int ldwork = 4 * n + std::min(m, n) + 64 * n + n * n;
    std::vector<double> dwork(ldwork);
    double scale = 0.0;
    int info = -1;
    sb03od_(kind == Kind::continuous ? "C" : "D", "N", "N", &n, &m, a.data(), &n, q.data(), &n,
            b.data(), &ldb, &scale, wr.data(), wi.data(), dwork.data(), &ldwork, &info, 1, 1, 1);
    EXPECT_EQ(info, 0);
    Mat U(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) U(i, j) = b[i + static_cast<std::size_t>(j) * ldb] / scale;
    return U;
}
#endif

// SB03OD's published example (continuous, n = 4, m = 5), whose factor is the integer matrix
// below; then random real data of both kinds against SB03OD itself. Both factors have a
// nonnegative diagonal, so they agree entry by entry.
TEST(LyapunovFrontPeer, MatchesSlicot) {
#if !NR_HAVE_SLICOT
    GTEST_SKIP() << "SLICOT not installed";
#else
    const Mat A = byRows(4, 4,
                         {-1.0, 37.0, -12.0, -12.0, -1.0, -10.0, 0.0, 4.0, 2.0, -4.0, 7.0, -6.0,
                          2.0, 2.0, 7.0, -9.0});
    const Mat B = byRows(5, 4, {1.0,  2.5,  1.0, 3.5, 0.0, 1.0,  0.0,  1.0,  -1.0, -2.5,
                                -1.0, -1.5, 1.0, 2.5, 4.0, -5.5, -1.0, -2.5, -4.0, 3.5});
    const Mat published = byRows(
        4, 4, {1.0, 3.0, 2.0, -1.0, 0.0, 1.0, -1.0, 1.0, 0.0, 0.0, 1.0, -2.0, 0.0, 0.0, 0.0, 1.0});
    int info = -1;
    const Mat U = lyapunovFront<double>(Kind::continuous, A, B, &info);
    ASSERT_EQ(info, numroots::kSolved);
    expectNear(U, published, 1e-12);
    expectNear(sb03odFactor(Kind::continuous, A, B), published, 1e-12);

    for (Kind kind : {Kind::continuous, Kind::discrete})
        for (const Shape sh : {Shape{9, 4}, Shape{30, 30}, Shape{15, 40}}) {
            Rng rng(61u + sh.n + sh.m);
            const Mat Ar = stableGeneral(rng, kind, sh.n, false);
            const Mat Br = rng.general(sh.m, sh.n, false);
            const Mat ours = lyapunovFront<double>(kind, Ar, Br, &info);
            ASSERT_EQ(info, numroots::kSolved);
            const Mat peer = sb03odFactor(kind, Ar, Br);
            expectNear(ours, peer, 1e-10 * normF(peer));
        }
#endif
}

// A subnormal first column of B (one row, or a few rows all subnormal there), A upper
// triangular (its Schur form is itself, so the solvers see that column as it is): the first
// diagonal entry of U is subnormal, and its reciprocal overflows. Before the fix the discrete
// recursive solver's leaves (n above the crossover, 33 the smallest), the continuous kernel and
// the real continuous solver's steps (from n = 2) gave NaN and kFactorOverflow; with several
// rows the real discrete solver's column, over a norm rounded to the subnormal grid, was off in
// length (U's first row too large by up to sqrt(2)). Every case goes through both overloads (the
// complex one with real entries runs the complex solvers, the real one the real solvers); all
// against SB03OD through X = U^H*U, and the residual.
struct TinyColumn {
    Kind kind;
    int n;
    double tiny;   // B(1,1), and the rest of B's first column
    int rows = 1;  // of B
};
void PrintTo(const TinyColumn& c, std::ostream* os) {
    *os << (c.kind == Kind::continuous ? "cont" : "disc") << " n" << c.n << " m" << c.rows << " "
        << c.tiny;
}

class LyapunovFrontTinyColumn : public testing::TestWithParam<TinyColumn> {};

TEST_P(LyapunovFrontTinyColumn, MatchesSlicot) {
#if !NR_HAVE_SLICOT
    GTEST_SKIP() << "SLICOT not installed";
#else
    const TinyColumn c = GetParam();
    Rng rng(70u + c.n);
    const Mat A = rng.stableTriangular(c.kind, c.n, false);
    Mat B = rng.general(c.rows, c.n, false);
    for (int i = 0; i < c.rows; ++i) B(i, 0) = c.tiny;
    const Mat peer = sb03odFactor(c.kind, A, B);
    const Mat X = product(peer, true, peer);
    for (bool complex : {true, false}) {
        int info = -1;
        const Mat U = complex ? lyapunovFront<cplx>(c.kind, A, B, &info)
                              : lyapunovFront<double>(c.kind, A, B, &info);
        ASSERT_EQ(info, numroots::kSolved) << complex;
        EXPECT_TRUE(upperWithNonnegativeRealDiagonal(U)) << complex;
        EXPECT_LT(U(0, 0).real(), 1e-300) << complex;
        EXPECT_LT(scaledResidual(c.kind, A, B, U), 30.0) << complex;
        const Mat Y = product(U, true, U);
        double d = 0.0;
        for (std::size_t t = 0; t < X.v.size(); ++t) d += std::norm(Y.v[t] - X.v[t]);
        EXPECT_LT(std::sqrt(d), 1e-10 * normF(X)) << complex;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, LyapunovFrontTinyColumn,
                         testing::Values(TinyColumn{Kind::discrete, 33, 1e-310},
                                         TinyColumn{Kind::discrete, 33, 5e-324},
                                         TinyColumn{Kind::discrete, 100, 3e-309},
                                         TinyColumn{Kind::discrete, 2, 5e-324},
                                         TinyColumn{Kind::continuous, 2, 1e-310},
                                         TinyColumn{Kind::continuous, 33, 5e-324},
                                         TinyColumn{Kind::continuous, 100, 3e-309},
                                         TinyColumn{Kind::discrete, 2, 5e-324, 2},
                                         TinyColumn{Kind::discrete, 40, 5e-324, 3},
                                         TinyColumn{Kind::continuous, 2, 5e-324, 2},
                                         TinyColumn{Kind::continuous, 40, 5e-324, 3}));

// --------------------------------------------------------------------------------------------
// Lyapunov: statuses.

// A = S*D*S^-1 for a diagonal D and a fixed well-conditioned S: a general matrix with the
// eigenvalues d (computed Schur forms keep exact zeros and ones for these).
Mat withEigenvalues(const std::vector<cplx>& d) {
    const int n = static_cast<int>(d.size());
    Mat A(n, n);
    for (int i = 0; i < n; ++i) A(i, i) = d[i];
    // an upper triangle above the diagonal keeps the eigenvalues exact
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < j; ++i) A(i, j) = cplx(0.25 * (i + 1), -0.5 * j);
    return A;
}

struct BadEigenvalues {
    Kind kind;
    std::vector<cplx> eigenvalues;
    int status;
};
void PrintTo(const BadEigenvalues& c, std::ostream* os) {
    *os << (c.kind == Kind::continuous ? "continuous" : "discrete") << " status " << c.status;
}

class LyapunovFrontEigenvalues : public testing::TestWithParam<BadEigenvalues> {};

// An eigenvalue outside the region wins over one on its boundary, whatever the order; U is
// untouched and the status is written for any m, also m = 0.
TEST_P(LyapunovFrontEigenvalues, AreReported) {
    const BadEigenvalues c = GetParam();
    const Mat A = withEigenvalues(c.eigenvalues);
    const int n = A.rows;
    for (int m : {0, 2}) {
        Rng rng(5);
        const Mat B = rng.general(m, n);
        int info = -1;
        const Mat U = lyapunovFront<cplx>(c.kind, A, B, &info);
        EXPECT_EQ(info, c.status) << "m " << m;
        for (const cplx& x : U.v) EXPECT_TRUE(std::isnan(x.real()));  // as it was passed
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LyapunovFrontEigenvalues,
    testing::Values(
        BadEigenvalues{
            Kind::continuous, {-1.0, cplx(0.0, 2.0), -2.0}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{Kind::continuous, {-1.0, 0.0}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{
            Kind::continuous, {cplx(0.0, 1.0), 0.5, -1.0}, numroots::kUnstableEigenvalue},
        // 1e-300 lies within the rounding-level margin of the axis: on it to working precision
        BadEigenvalues{Kind::continuous, {-1.0, cplx(1e-300, 0.0)}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{Kind::continuous, {-1.0, cplx(1e-13, 0.0)}, numroots::kUnstableEigenvalue},
        BadEigenvalues{Kind::continuous, {-1.0, cplx(-1e-300, 3.0)}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{
            Kind::discrete, {0.5, cplx(1.0 + 1e-15, 0.0)}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{
            Kind::discrete, {0.5, cplx(1.0 - 1e-15, 0.0)}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{
            Kind::discrete, {0.5, cplx(1.0 + 1e-13, 0.0)}, numroots::kUnstableEigenvalue},
        BadEigenvalues{Kind::discrete, {0.5, 1.0}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{Kind::discrete, {cplx(0.0, -1.0), 0.2}, numroots::kBoundaryEigenvalue},
        BadEigenvalues{Kind::discrete, {-1.0, cplx(0.0, 1.5)}, numroots::kUnstableEigenvalue}));

// Matrices on the stability boundary by construction, whose computed Schur forms miss it by
// rounding (before the margin, the discrete rotation gave a factor of norm 4.75e7 with status
// 0): boundary, real and complex overloads alike. The last row is the ulp case, whose modulus
// std::abs and dznrm2 round to different sides of 1: the front end and the recursive solver
// now give the same status.
struct RoundedBoundary {
    const char* name;
    Kind kind;
    Mat A;
};
void PrintTo(const RoundedBoundary& c, std::ostream* os) { *os << c.name; }

// Q*D*Q^T for the orthogonal Q of a fixed 4 x 4 Householder reflector.
Mat orthogonallySimilar(const Mat& D) {
    const int n = D.rows;
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = 1.0 + 0.5 * i;
    double vv = 0.0;
    for (double x : v) vv += x * x;
    Mat Q(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) Q(i, j) = (i == j ? 1.0 : 0.0) - 2.0 * v[i] * v[j] / vv;
    return product(product(Q, false, D), true, Q);
}

const double kRotation = 0.6;
const cplx kUlpCase(0.9573317032962414, -0.28899136641760964);
const RoundedBoundary kRoundedBoundaries[] = {
    {"disc_rotation", Kind::discrete, byRows(2, 2, {0.0, 1.0, -1.0, 0.0})},
    {"disc_rotation_transposed", Kind::discrete, byRows(2, 2, {0.0, -1.0, 1.0, 0.0})},
    {"disc_skew_scaled", Kind::discrete, byRows(2, 2, {0.0, 2.0, -0.5, 0.0})},
    {"disc_imaginary_rotation", Kind::discrete,
     byRows(2, 2, {0.0, cplx(0.0, 1.0), cplx(0.0, -1.0), 0.0})},
    {"disc_4x4_one_rotation", Kind::discrete,
     orthogonallySimilar(
         byRows(4, 4,
                {std::cos(kRotation), -std::sin(kRotation), 0.0, 0.0, std::sin(kRotation),
                 std::cos(kRotation), 0.0, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.0, -0.3}))},
    {"cont_skew", Kind::continuous, byRows(2, 2, {0.0, 1.0, -1.0, 0.0})},
    {"cont_4x4_skew_block", Kind::continuous,
     orthogonallySimilar(byRows(
         4, 4,
         {0.0, 3.0, 0.0, 0.0, -3.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, -2.0}))},
    {"disc_ulp_modulus", Kind::discrete, byRows(2, 2, {kUlpCase, 0.3, 0.0, 0.5})},
};

class LyapunovFrontRoundedBoundary : public testing::TestWithParam<RoundedBoundary> {};

TEST_P(LyapunovFrontRoundedBoundary, IsTheBoundary) {
    const RoundedBoundary& c = GetParam();
    const int n = c.A.rows;
    const Mat B = Mat(1, n, 1.0);
    bool real = true;
    for (const cplx& x : c.A.v) real = real && x.imag() == 0.0;
    int info = -1;
    lyapunovFront<cplx>(c.kind, c.A, B, &info);
    EXPECT_EQ(info, numroots::kBoundaryEigenvalue);
    if (real) {
        lyapunovFront<double>(c.kind, c.A, B, &info);
        EXPECT_EQ(info, numroots::kBoundaryEigenvalue);
    }
    // the recursive solver on an upper triangular A takes the same test
    bool triangular = true;
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) triangular = triangular && c.A(i, j) == 0.0;
    if (triangular) {
        Mat b = B, U(n, n);
        std::vector<cplx> work(c.kind == Kind::continuous
                                   ? numroots::lyapunovContinuousRecursiveWorkSize(n, 1)
                                   : numroots::lyapunovDiscreteRecursiveWorkSize(n, 1));
        if (c.kind == Kind::continuous)
            numroots::lyapunovFactorContinuousRecursive(n, 1, c.A.data(), n, b.data(), 1, U.data(),
                                                        n, work.data(), work.size(), &info);
        else
            numroots::lyapunovFactorDiscreteRecursive(n, 1, c.A.data(), n, b.data(), 1, U.data(), n,
                                                      work.data(), work.size(), &info);
        EXPECT_EQ(info, 1);
        EXPECT_EQ(normF(U), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LyapunovFrontRoundedBoundary, testing::ValuesIn(kRoundedBoundaries),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------------------------------------
// Lyapunov: graded data (the same equation in other state units) and data near the ends of
// the double range.

// The factor of the extended form (trans 'N'), with its scale; real or complex overload.
template <class T>
Mat extendedFront(Kind kind, const Mat& A, const Mat& B, double* scale, double* cond, int* info) {
    const int n = A.rows, m = B.rows;
    int lda = 0, ldb = 0, ldu = 0;
    const std::vector<T> a = withPadding<T>(A, 1, T(kNaN), &lda);
    const std::vector<T> b = withPadding<T>(B, 1, T(kNaN), &ldb);
    std::vector<T> u = withPadding<T>(Mat(n, n, kNaNc), 1, T(-7.0), &ldu);
    const std::size_t size = kind == Kind::continuous
                                 ? numroots::lyapunovFactorContinuousGeneralWorkSize(n, m)
                                 : numroots::lyapunovFactorDiscreteGeneralWorkSize(n, m);
    std::vector<cplx> work = poisoned(size);
    *info = -99;
    if (kind == Kind::continuous)
        numroots::lyapunovFactorContinuousGeneral('N', n, m, a.data(), lda, b.data(), ldb, u.data(),
                                                  ldu, scale, cond, work.data(), work.size(), info);
    else
        numroots::lyapunovFactorDiscreteGeneral('N', n, m, a.data(), lda, b.data(), ldb, u.data(),
                                                ldu, scale, cond, work.data(), work.size(), info);
    return withoutPadding(u, ldu, n, n);
}

struct Graded {
    Kind kind;
    int n;
    int decades;  // D = diag(10^k), k from -decades to +decades
    bool complex;
};
void PrintTo(const Graded& g, std::ostream* os) {
    *os << (g.kind == Kind::continuous ? "cont" : "disc") << "_n" << g.n << "_1e" << g.decades
        << (g.complex ? "_complex" : "_real");
}

class LyapunovFrontGraded : public testing::TestWithParam<Graded> {};

// A = D^-1*A0*D and B = B0*D: X = D*X0*D, so U = U0*D. Column j of U must be U0's times d(j)
// to working accuracy, for units from 1e-100 to 1e100 (before the balancing, 17 of 92 such
// calls were refused as unstable and others were wrong by O(1) with status 0).
TEST_P(LyapunovFrontGraded, GivesTheFactorInTheOtherUnits) {
    const Graded g = GetParam();
    const int n = g.n;
    for (unsigned seed = 0; seed < 4; ++seed) {
        Rng rng(700u + seed + 13u * n + (g.complex ? 1000u : 0u));
        const Mat A0 = stableGeneral(rng, g.kind, n, g.complex);
        const Mat B0 = rng.general(2, n, g.complex);
        std::vector<double> d(n);
        for (int j = 0; j < n; ++j)
            d[j] = std::pow(10.0, -g.decades + 2.0 * g.decades * ((j * 7) % n) / (n - 1));
        Mat A = A0, B = B0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) A(i, j) *= d[j] / d[i];
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < B.rows; ++i) B(i, j) *= d[j];
        int info = -1;
        double scale = 0.0;
        const Mat U0 = lyapunovFront<cplx>(g.kind, A0, B0, &info);
        ASSERT_EQ(info, numroots::kSolved);
        const Mat U = g.complex ? extendedFront<cplx>(g.kind, A, B, &scale, nullptr, &info)
                                : extendedFront<double>(g.kind, A, B, &scale, nullptr, &info);
        ASSERT_EQ(info, numroots::kSolved) << "seed " << seed;
        EXPECT_EQ(scale, 1.0);
        Mat back = U;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) back(i, j) /= d[j];
        EXPECT_LT(maxAbsDiff(back, U0), 1e-12 * normF(U0)) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, LyapunovFrontGraded,
    testing::Values(Graded{Kind::continuous, 6, 100, false}, Graded{Kind::continuous, 6, 100, true},
                    Graded{Kind::continuous, 40, 50, true}, Graded{Kind::discrete, 6, 100, false},
                    Graded{Kind::discrete, 6, 100, true}, Graded{Kind::discrete, 40, 50, false}),
    [](const auto& info) {
        const Graded g = info.param;
        return std::string(g.kind == Kind::continuous ? "cont" : "disc") + "_n" +
               std::to_string(g.n) + "_1e" + std::to_string(g.decades) +
               (g.complex ? "_complex" : "_real");
    });

// Data near the ends of the range, A = -a*I (continuous, U = b/sqrt(2a) on its first row) or
// a*I (discrete, U = b/sqrt(1 - a^2)), B = b*[1 1]: the exact factor when it is representable
// (before the scaling, -1e155*I with 1e155*[1 1] gave NaN with status 0), a power-of-two
// scale < 1 when it is not; the short form then refuses with kFactorOverflow and leaves U.
TEST(LyapunovFrontRange, GivesTheExactFactorOrAScale) {
    struct Case {
        Kind kind;
        double a, b;
        double log2Factor;  // log2 of U(1,1) = U(1,2)
    };
    const Case cases[] = {
        {Kind::continuous, 1e155, 1e155, std::log2(1e155) - 0.5 * std::log2(2e155)},
        {Kind::continuous, 1e-300, 1e-300, std::log2(1e-300) - 0.5 * std::log2(2e-300)},
        {Kind::continuous, 1e300, 1e-100, std::log2(1e-100) - 0.5 * std::log2(2e300)},
        {Kind::continuous, 1e-300, 1e300, std::log2(1e300) - 0.5 * std::log2(2e-300)},
        {Kind::discrete, 0.5, 1e300, std::log2(1e300) - 0.5 * std::log2(0.75)},
        {Kind::discrete, 0.5, 1e-300, std::log2(1e-300) - 0.5 * std::log2(0.75)},
    };
    for (const Case& c : cases) {
        const double a = c.kind == Kind::continuous ? -c.a : c.a;
        const Mat A = byRows(2, 2, {a, 0.0, 0.0, a}), B = byRows(1, 2, {c.b, c.b});
        for (bool complex : {false, true}) {
            double scale = 0.0;
            int info = -1;
            const Mat U = complex ? extendedFront<cplx>(c.kind, A, B, &scale, nullptr, &info)
                                  : extendedFront<double>(c.kind, A, B, &scale, nullptr, &info);
            ASSERT_EQ(info, numroots::kSolved) << c.a << " " << c.b;
            ASSERT_GT(scale, 0.0);
            ASSERT_LE(scale, 1.0);
            const double want = c.log2Factor + std::log2(scale);
            EXPECT_TRUE(std::isfinite(std::abs(U(0, 0))));
            EXPECT_NEAR(std::log2(std::abs(U(0, 0))), want, 1e-13 * std::max(1.0, std::abs(want)));
            EXPECT_NEAR(std::log2(std::abs(U(0, 1))), want, 1e-13 * std::max(1.0, std::abs(want)));
            EXPECT_LE(std::abs(U(1, 1)), 1e-15 * std::abs(U(0, 0)));
            EXPECT_EQ(scale < 1.0, c.log2Factor >= 1024.0) << c.a << " " << c.b;
            if (scale < 1.0) {
                info = -1;
                const Mat Ushort = lyapunovFront<cplx>(c.kind, A, B, &info);
                EXPECT_EQ(info, numroots::kFactorOverflow);
                for (const cplx& x : Ushort.v) EXPECT_TRUE(std::isnan(x.real()));
            }
        }
    }
}

// --------------------------------------------------------------------------------------------
// Lyapunov: the condition estimate and the transposed form.

// ||L^-1||_1 from the explicit n^2 x n^2 matrix of L(X) = A^H*X + X*A (or A^H*X*A - X),
// inverted by Gauss-Jordan elimination with partial pivoting.
double exactInverseNorm1(Kind kind, const Mat& A) {
    const int n = A.rows, N = n * n;
    Mat L(N, N);
    for (int q = 0; q < n; ++q)
        for (int p = 0; p < n; ++p) {
            Mat E(n, n);
            E(p, q) = 1.0;
            const Mat EA = product(E, false, A);
            const Mat image = kind == Kind::continuous ? product(A, true, E) : product(A, true, EA);
            for (int t = 0; t < N; ++t)
                L.v[t + static_cast<std::size_t>(p + q * n) * N] =
                    kind == Kind::continuous ? image.v[t] + EA.v[t] : image.v[t] - E.v[t];
        }
    Mat inv(N, N);
    for (int i = 0; i < N; ++i) inv(i, i) = 1.0;
    for (int k = 0; k < N; ++k) {
        int p = k;
        for (int i = k + 1; i < N; ++i)
            if (std::abs(L(i, k)) > std::abs(L(p, k))) p = i;
        for (int j = 0; j < N; ++j) {
            std::swap(L(k, j), L(p, j));
            std::swap(inv(k, j), inv(p, j));
        }
        const cplx pivot = L(k, k);
        for (int j = 0; j < N; ++j) {
            L(k, j) /= pivot;
            inv(k, j) /= pivot;
        }
        for (int i = 0; i < N; ++i)
            if (i != k && L(i, k) != 0.0) {
                const cplx f = L(i, k);
                for (int j = 0; j < N; ++j) {
                    L(i, j) -= f * L(k, j);
                    inv(i, j) -= f * inv(k, j);
                }
            }
    }
    double best = 0.0;
    for (int j = 0; j < N; ++j) {
        double s = 0.0;
        for (int i = 0; i < N; ++i) s += std::abs(inv(i, j));
        best = std::max(best, s);
    }
    return best;
}

// The estimate lies between a tenth of the true ||L||*||L^-1||_1 (||L|| as documented) and
// the true value, for well- and ill-conditioned A (an eigenvalue 1e-9 inside the boundary);
// asking for it changes no bit of U. A is upper triangular and balanced, so its complex Schur
// form is A itself up to a permutation, which leaves the 1-norm of L^-1 as it is.
TEST(LyapunovFrontCondition, EstimatesTheInverseNorm) {
    for (Kind kind : {Kind::continuous, Kind::discrete})
        for (double gap : {1.0, 1e-3, 1e-9})
            for (bool complex : {false, true}) {
                Rng rng(31u + (complex ? 1u : 0u));
                const double edge = kind == Kind::continuous ? -gap : 1.0 - gap;
                const cplx inside = kind == Kind::continuous ? cplx(-1.5, complex ? 0.5 : 0.0)
                                                             : cplx(0.3, complex ? 0.4 : 0.0);
                const Mat A = byRows(3, 3,
                                     {edge, 0.7, 0.4, 0.0, inside, 0.7, 0.0, 0.0,
                                      kind == Kind::continuous ? -0.8 : -0.5});
                int info = -1;
                double scale = 0.0, cond = 0.0;
                const Mat B = rng.general(2, 3, complex);
                const Mat U = extendedFront<cplx>(kind, A, B, &scale, &cond, &info);
                ASSERT_EQ(info, numroots::kSolved);
                const double na = normF(A);
                const double exact = (kind == Kind::continuous ? 2.0 * na : na * na + 1.0) *
                                     exactInverseNorm1(kind, A);
                EXPECT_LE(cond, exact * (1.0 + 1e-6)) << gap;
                EXPECT_GE(cond, exact / 10.0) << gap;
                const Mat Uplain = lyapunovFront<cplx>(kind, A, B, &info);
                EXPECT_TRUE(sameBits(U, Uplain));
            }
}

// trans = 'C': A*X + X*A^H + B*B^H = 0 with B n x m gives the factor of trans = 'N' on A^H
// and B^H; a B buffer of n rows is checked against n; trans other than N, n, C, c is -1.
TEST(LyapunovFrontTranspose, SolvesTheOtherForm) {
    for (Kind kind : {Kind::continuous, Kind::discrete})
        for (bool complex : {false, true}) {
            Rng rng(77u + (complex ? 1u : 0u));
            const int n = 7, m = 3;
            const Mat A = stableGeneral(rng, kind, n, complex), B = rng.general(n, m, complex);
            Mat AH(n, n), BH(m, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) AH(i, j) = std::conj(A(j, i));
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) BH(i, j) = std::conj(B(j, i));
            int info = -1;
            const Mat want = lyapunovFront<cplx>(kind, AH, BH, &info);
            ASSERT_EQ(info, numroots::kSolved);
            Mat U(n, n);
            double scale = 0.0;
            for (char trans : {'C', 'c'}) {
                if (kind == Kind::continuous)
                    numroots::lyapunovFactorContinuousGeneral(trans, n, m, A.data(), n, B.data(), n,
                                                              U.data(), n, &scale, nullptr, &info);
                else
                    numroots::lyapunovFactorDiscreteGeneral(trans, n, m, A.data(), n, B.data(), n,
                                                            U.data(), n, &scale, nullptr, &info);
                ASSERT_EQ(info, numroots::kSolved);
                expectNear(U, want, 1e-13 * normF(want));
            }
            // ldb must cover B's n rows for 'C' (m rows would do for 'N')
            numroots::lyapunovFactorContinuousGeneral('C', n, m, A.data(), n, B.data(), m, U.data(),
                                                      n, &scale, nullptr, &info);
            EXPECT_EQ(info, -7);
            numroots::lyapunovFactorContinuousGeneral('T', n, m, A.data(), n, B.data(), n, U.data(),
                                                      n, &scale, nullptr, &info);
            EXPECT_EQ(info, -1);
        }
}

// Inf and NaN anywhere in A or B; then each invalid argument as -position. Nothing but info
// is written.
TEST(LyapunovFrontArguments, AreRefused) {
    Rng rng(17);
    const int n = 3, m = 2;
    const Mat A = stableGeneral(rng, Kind::continuous, n, true), B = rng.general(m, n);
    std::size_t size = numroots::lyapunovFactorContinuousGeneralWorkSize(n, m);
    std::vector<cplx> work(std::max(size, numroots::lyapunovFactorDiscreteGeneralWorkSize(n, m)));
    for (int which = 0; which < 4; ++which) {
        Mat a = A, b = B;
        (which < 2 ? a(1, 2) : b(1, 0)) = which % 2 ? cplx(0.0, kNaN) : cplx(INFINITY, 0.0);
        Mat U(n, n, -7.0);
        int info = -1;
        numroots::lyapunovFactorContinuousGeneral(n, m, a.data(), n, b.data(), m, U.data(), n,
                                                  work.data(), size, &info);
        EXPECT_EQ(info, numroots::kNotFinite) << which;
        for (const cplx& x : U.v) EXPECT_EQ(x, cplx(-7.0, 0.0));
    }
    size = numroots::lyapunovFactorDiscreteGeneralWorkSize(n, m);
    struct Case {
        int n, m, lda, ldb, ldu;
        std::size_t lwork;
        int info;
    };
    const Case cases[] = {{-1, m, n, m, n, size, -1},           {n, -1, n, m, n, size, -2},
                          {n, m, n - 1, m, n, size, -4},        {n, m, n, m - 1, n, size, -6},
                          {n, m, n, m, n - 1, size, -8},        {n, m, n, m, n, size - 1, -10},
                          {50000, 1, 50000, 1, 50000, size, -1}};
    for (const Case& c : cases) {
        Mat U(n, n, -7.0);
        int info = 99;
        numroots::lyapunovFactorDiscreteGeneral(c.n, c.m, A.data(), c.lda, B.data(), c.ldb,
                                                U.data(), c.ldu, work.data(), c.lwork, &info);
        EXPECT_EQ(info, c.info) << c.n << " " << c.m;
        for (const cplx& x : U.v) EXPECT_EQ(x, cplx(-7.0, 0.0));
    }
}

// --------------------------------------------------------------------------------------------
// Sylvester: A*X*B^H + s*X = C for general A and B.

// ||A*X*B^H + s*X - C|| / (eps*(||A|| ||X|| ||B|| + |s| ||X||)), full A and B.
double sylvesterResidual(int s, const Mat& A, const Mat& B, const Mat& X, const Mat& C) {
    const Mat AX = product(A, false, X);
    Mat BH(B.cols, B.rows);
    for (int j = 0; j < B.cols; ++j)
        for (int i = 0; i < B.rows; ++i) BH(j, i) = std::conj(B(i, j));
    Mat r = product(AX, false, BH);
    for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] += double(s) * X.v[t] - C.v[t];
    const double nx = normF(X);
    return normF(r) / (kEps * (normF(A) * nx * normF(B) + std::abs(s) * nx));
}

template <class T>
Mat sylvesterFront(int s, const Mat& A, const Mat& B, const Mat& C, int* info) {
    const int m = A.rows, n = B.rows;
    const T nan = T(kNaN);
    int lda = 0, ldb = 0, ldc = 0;
    const std::vector<T> a = withPadding<T>(A, 1, nan, &lda), b = withPadding<T>(B, 2, nan, &ldb);
    std::vector<T> c = withPadding<T>(C, 3, T(-7.0), &ldc);
    std::vector<cplx> work = poisoned(numroots::sylvesterGeneralWorkSize(m, n));
    *info = -99;
    numroots::solveSylvesterGeneral(m, n, s, a.data(), lda, b.data(), ldb, c.data(), ldc,
                                    work.data(), work.size(), info);
    for (int j = 0; j < n; ++j) EXPECT_EQ(c[m + static_cast<std::size_t>(j) * ldc], T(-7.0));
    return withoutPadding(c, ldc, m, n);
}

class SylvesterFront : public testing::TestWithParam<std::tuple<Shape, bool>> {};

TEST_P(SylvesterFront, SolvesGeneralEquation) {
    const auto [shape, complex] = GetParam();
    const int m = shape.n, n = shape.m;
    for (int s : {0, 2, -1}) {
        Rng rng(300u + 11u * m + n + static_cast<unsigned>(s + 5) + (complex ? 50u : 0u));
        Mat A = rng.general(m, m, complex), B = rng.general(n, n, complex);
        for (int i = 0; i < m; ++i) A(i, i) += 2.0 * std::sqrt(double(m));
        for (int i = 0; i < n; ++i) B(i, i) += 2.0 * std::sqrt(double(n));
        const Mat C = rng.general(m, n, complex);
        int info = -1;
        const Mat X = sylvesterFront<cplx>(s, A, B, C, &info);
        ASSERT_EQ(info, numroots::kSolved);
        EXPECT_LT(sylvesterResidual(s, A, B, X, C), 10.0 * std::max(m, n)) << "s " << s;
        if (!complex) {
            const Mat Xr = sylvesterFront<double>(s, A, B, C, &info);
            ASSERT_EQ(info, numroots::kSolved);
            expectNear(Xr, X, 1e-12 * normF(X));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SylvesterFront,
                         testing::Combine(testing::Values(Shape{1, 1}, Shape{5, 3}, Shape{3, 7},
                                                          Shape{40, 40}, Shape{70, 25}),
                                          testing::Bool()),
                         [](const auto& info) {
                             const Shape sh = std::get<0>(info.param);
                             return std::to_string(sh.n) + "x" + std::to_string(sh.m) +
                                    (std::get<1>(info.param) ? "_complex" : "_real");
                         });

// A singular operator: A = B = I (any general form with the eigenvalue 1 of each) and s = -1
// make the pivot 1*1 - 1 zero; A = B = [0 1; -1 0] and s = 1 make i*conj(-i) + 1 zero in exact
// arithmetic and about 1e-16 in the computed Schur forms (before the working-precision test:
// status 0, ||X|| = 6e15, relative residual 0.56); then Inf and NaN, and invalid arguments. C
// is unchanged.
TEST(SylvesterFrontStatus, IsReported) {
    Rng rng(4);
    const Mat A = withEigenvalues({1.0, 2.0, 3.0}), B = withEigenvalues({cplx(0.0, 1.0), 1.0});
    const Mat C = rng.general(3, 2);
    int info = -1;
    Mat X = sylvesterFront<cplx>(-1, A, B, C, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    EXPECT_TRUE(sameBits(X, C));
    const Mat R = byRows(2, 2, {0.0, 1.0, -1.0, 0.0}), C2 = rng.general(2, 2, false);
    X = sylvesterFront<cplx>(1, R, R, C2, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    EXPECT_TRUE(sameBits(X, C2));
    X = sylvesterFront<double>(1, R, R, C2, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    X = sylvesterFront<cplx>(2, R, R, C2, &info);  // pivots 1 and 3
    EXPECT_EQ(info, numroots::kSolved);
    Mat Cbad = C;
    Cbad(2, 1) = kNaN;
    X = sylvesterFront<cplx>(1, A, B, Cbad, &info);
    EXPECT_EQ(info, numroots::kNotFinite);
    std::vector<cplx> work(numroots::sylvesterGeneralWorkSize(3, 2));
    Mat c = C;
    numroots::solveSylvesterGeneral(3, 2, 1, A.data(), 2, B.data(), 2, c.data(), 3, work.data(),
                                    work.size(), &info);
    EXPECT_EQ(info, -5);
    numroots::solveSylvesterGeneral(3, 2, 1, A.data(), 3, B.data(), 2, c.data(), 3, work.data(),
                                    work.size() - 1, &info);
    EXPECT_EQ(info, -11);
    EXPECT_TRUE(sameBits(c, C));
    // the allocating form
    numroots::solveSylvesterGeneral(3, 2, 2, A.data(), 3, B.data(), 2, c.data(), 3, &info);
    EXPECT_EQ(info, numroots::kSolved);
    EXPECT_LT(sylvesterResidual(2, A, B, c, C), 30.0);
}

}  // namespace
