// The standard Sylvester equation op(A)*X + isgn*X*op(B) = scale*C: the recursive triangular
// solver against LAPACK's ztrsyl on the same triangles for every trans and sign, the general
// front end against SLICOT's SB04MD on real data and by residual on complex data, the
// Lyapunov solutions against SB03MD and against the factor front ends, and the statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"

using namespace testkit;

extern "C" void ztrsyl_(const char* trana, const char* tranb, const int* isgn, const int* m,
                        const int* n, const cplx* a, const int* lda, const cplx* b, const int* ldb,
                        cplx* c, const int* ldc, double* scale, int* info, std::size_t,
                        std::size_t);
#if NR_HAVE_SLICOT
extern "C" void sb04md_(const int* n, const int* m, double* a, const int* lda, double* b,
                        const int* ldb, double* c, const int* ldc, double* z, const int* ldz,
                        int* iwork, double* dwork, const int* ldwork, int* info);
extern "C" void sb03md_(const char* dico, const char* job, const char* fact, const char* trana,
                        const int* n, double* a, const int* lda, double* u, const int* ldu,
                        double* c, const int* ldc, double* scale, double* sep, double* ferr,
                        double* wr, double* wi, int* iwork, double* dwork, const int* ldwork,
                        int* info, std::size_t, std::size_t, std::size_t, std::size_t);
#endif

namespace {

Mat adjoint(const Mat& M) {
    Mat H(M.cols, M.rows);
    for (int j = 0; j < M.cols; ++j)
        for (int i = 0; i < M.rows; ++i) H(j, i) = std::conj(M(i, j));
    return H;
}

Mat op(char t, const Mat& M) { return t == 'C' ? adjoint(M) : M; }

// ||op(A)*X + isgn*X*op(B) - scale*C|| / (eps*((||A|| + ||B||)*||X|| + ||C||)).
double residual(char ta, char tb, int isgn, const Mat& A, const Mat& B, const Mat& X, const Mat& C,
                double scale) {
    const Mat AX = product(op(ta, A), false, X), XB = product(X, false, op(tb, B));
    Mat r = AX;
    for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] += double(isgn) * XB.v[t] - scale * C.v[t];
    return normF(r) / (kEps * ((normF(A) + normF(B)) * normF(X) + normF(C)));
}

Mat upper(Rng& rng, int n, double diagonalShift) {
    Mat T = rng.wellConditionedTriangular(n, 0.0);
    for (int i = 0; i < n; ++i) T(i, i) += diagonalShift;
    return T;
}

struct Shape {
    int m, n;
};

class StandardTriangular : public testing::TestWithParam<std::tuple<Shape, char, char, int>> {};

// Upper triangular A and B (NaN below the diagonal, padded leading dimensions): the same X as
// ztrsyl to the accuracy of these well-conditioned operators, at the residual level of ztrsyl,
// and scale 1; nothing is written behind lwork.
TEST_P(StandardTriangular, MatchesZtrsyl) {
    const auto [shape, ta, tb, isgn] = GetParam();
    const int m = shape.m, n = shape.n;
    Rng rng(90u + 7u * m + n + (ta == 'C' ? 1u : 0u) + (tb == 'C' ? 2u : 0u) +
            (isgn > 0 ? 4u : 0u));
    Mat A = upper(rng, m, 2.0), B = upper(rng, n, isgn > 0 ? 2.0 : -4.0);
    const Mat C = rng.general(m, n);
    // padded copies, NaN below the diagonals and in the padding
    const int lda = m + 2, ldb = n + 1, ldc = m + 3;
    std::vector<cplx> a(static_cast<std::size_t>(lda) * m, kNaNc),
        b(static_cast<std::size_t>(ldb) * n, kNaNc);
    std::vector<cplx> c(static_cast<std::size_t>(ldc) * n, kNaNc);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i <= j; ++i) a[i + static_cast<std::size_t>(j) * lda] = A(i, j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) b[i + static_cast<std::size_t>(j) * ldb] = B(i, j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) c[i + static_cast<std::size_t>(j) * ldc] = C(i, j);
    const std::size_t size = numroots::standardSylvesterTriangularWorkSize(m, n);
    std::vector<cplx> work = poisoned(size);
    const std::vector<cplx> canaries = sentinel(8);
    work.insert(work.end(), canaries.begin(), canaries.end());
    double scale = 0.0;
    int info = -1;
    const char tas[2] = {ta, 0}, tbs[2] = {tb, 0};
    numroots::solveStandardSylvesterTriangular(ta, tb, isgn, m, n, a.data(), lda, b.data(), ldb,
                                               c.data(), ldc, &scale, work.data(), size, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(scale, 1.0);
    EXPECT_TRUE(sameBits(std::vector<cplx>(work.begin() + size, work.end()), canaries));
    Mat X(m, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) X(i, j) = c[i + static_cast<std::size_t>(j) * ldc];
    // ztrsyl on the same triangles (zeros below the diagonal), in buffers with room behind
    // them: OpenBLAS 0.3.21's zdotu kernels, which ztrsyl calls on rows, read past a row's end
    auto roomy = [](const Mat& M) {
        std::vector<cplx> v(M.v);
        v.resize(M.v.size() + 64 * static_cast<std::size_t>(M.rows) + 64, cplx(0.0, 0.0));
        return v;
    };
    const std::vector<cplx> al = roomy(A), bl = roomy(B);
    std::vector<cplx> xl = roomy(C);
    double lscale = 0.0;
    int linfo = -1;
    ztrsyl_(tas, tbs, &isgn, &m, &n, al.data(), &m, bl.data(), &n, xl.data(), &m, &lscale, &linfo,
            1, 1);
    ASSERT_EQ(linfo, 0);
    Mat Xl(m, n);
    for (std::size_t t = 0; t < Xl.v.size(); ++t) Xl.v[t] = xl[t] / lscale;
    const double ours = residual(ta, tb, isgn, A, B, X, C, 1.0);
    const double theirs = residual(ta, tb, isgn, A, B, Xl, C, 1.0);
    EXPECT_LT(ours, 10.0 * std::max(1.0, theirs)) << "ztrsyl's " << theirs;
    expectNear(X, Xl, 1e-12 * normF(Xl));
}

INSTANTIATE_TEST_SUITE_P(Shapes, StandardTriangular,
                         testing::Combine(testing::Values(Shape{1, 1}, Shape{5, 3}, Shape{3, 40},
                                                          Shape{70, 33}, Shape{100, 100}),
                                          testing::Values('N', 'C'), testing::Values('N', 'C'),
                                          testing::Values(1, -1)),
                         [](const auto& info) {
                             const Shape sh = std::get<0>(info.param);
                             return std::to_string(sh.m) + "x" + std::to_string(sh.n) + "_" +
                                    std::get<1>(info.param) + std::get<2>(info.param) +
                                    (std::get<3>(info.param) > 0 ? "_plus" : "_minus");
                         });

// Pivots zero to working precision (1 + (-1) and 1e-20 + ...) give status 1 with C unchanged;
// a solution beyond the range gives scale < 1 with the exact scaled value; invalid arguments.
TEST(StandardTriangularStatus, IsReported) {
    const Mat A = byRows(2, 2, {1.0, 0.5, 0.0, 2.0}), B = byRows(1, 1, {-1.0});
    const Mat C = byRows(2, 1, {1.0, 2.0});
    std::vector<cplx> work(numroots::standardSylvesterTriangularWorkSize(2, 1));
    Mat c = C;
    double scale = 0.0;
    int info = -1;
    numroots::solveStandardSylvesterTriangular('N', 'N', 1, 2, 1, A.data(), 2, B.data(), 1,
                                               c.data(), 2, &scale, work.data(), work.size(),
                                               &info);
    EXPECT_EQ(info, 1);
    EXPECT_TRUE(sameBits(c, C));
    // -1 + (1 + 2^-52) is 2^-52, above the margin of 16*u*(||A|| + ||B||)? no: within it
    const Mat Bn = byRows(1, 1, {-(1.0 + std::ldexp(1.0, -52))});
    numroots::solveStandardSylvesterTriangular('N', 'N', 1, 2, 1, A.data(), 2, Bn.data(), 1,
                                               c.data(), 2, &scale, work.data(), work.size(),
                                               &info);
    EXPECT_EQ(info, 1);
    // X = 1e300 / (1e-300 + 1e-300): a scale
    const Mat a1 = byRows(1, 1, {1e-300}), c1 = byRows(1, 1, {1e300});
    Mat x1 = c1;
    std::vector<cplx> w1(numroots::standardSylvesterTriangularWorkSize(1, 1));
    numroots::solveStandardSylvesterTriangular('N', 'C', 1, 1, 1, a1.data(), 1, a1.data(), 1,
                                               x1.data(), 1, &scale, w1.data(), w1.size(), &info);
    ASSERT_EQ(info, 0);
    EXPECT_LT(scale, 1.0);
    EXPECT_NEAR(std::log2(x1(0, 0).real()) - std::log2(scale), std::log2(1e300) - std::log2(2e-300),
                1e-12);
    // arguments
    struct Case {
        char ta, tb;
        int isgn, m, n, lda, ldb, ldc;
        std::size_t lwork;
        int info;
    };
    const std::size_t size = work.size();
    const Case cases[] = {
        {'T', 'N', 1, 2, 1, 2, 1, 2, size, -1},     {'N', 'x', 1, 2, 1, 2, 1, 2, size, -2},
        {'N', 'N', 0, 2, 1, 2, 1, 2, size, -3},     {'N', 'N', 1, -1, 1, 2, 1, 2, size, -4},
        {'N', 'N', 1, 2, 1, 1, 1, 2, size, -7},     {'N', 'N', 1, 2, 1, 2, 1, 1, size, -11},
        {'N', 'N', 1, 2, 1, 2, 1, 2, size - 1, -14}};
    for (const Case& k : cases) {
        c = C;
        numroots::solveStandardSylvesterTriangular(k.ta, k.tb, k.isgn, k.m, k.n, A.data(), k.lda,
                                                   B.data(), k.ldb, c.data(), k.ldc, &scale,
                                                   work.data(), k.lwork, &info);
        EXPECT_EQ(info, k.info);
        EXPECT_TRUE(sameBits(c, C));
    }
}

// General A and B: real data against SB04MD (A*X + X*B = C), the real overload against the
// complex one, every trans and sign by residual on complex data; a singular operator.
TEST(StandardGeneral, MatchesSlicotAndResiduals) {
    for (const Shape sh : {Shape{1, 1}, Shape{6, 4}, Shape{40, 70}}) {
        const int m = sh.m, n = sh.n;
        Rng rng(500u + 3u * m + n);
        Mat A = rng.general(m, m, false), B = rng.general(n, n, false);
        for (int i = 0; i < m; ++i) A(i, i) += 2.0 * std::sqrt(double(m));
        for (int i = 0; i < n; ++i) B(i, i) += 2.0 * std::sqrt(double(n));
        const Mat C = rng.general(m, n, false);
        std::vector<double> a(m * m), b(n * n), c(m * n);
        for (int t = 0; t < m * m; ++t) a[t] = A.v[t].real();
        for (int t = 0; t < n * n; ++t) b[t] = B.v[t].real();
        for (int t = 0; t < m * n; ++t) c[t] = C.v[t].real();
        double scale = 0.0;
        int info = -1;
        numroots::solveStandardSylvesterGeneral('N', 'N', 1, m, n, a.data(), m, b.data(), n,
                                                c.data(), m, &scale, &info);
        ASSERT_EQ(info, numroots::kSolved);
        Mat X(m, n);
        for (int t = 0; t < m * n; ++t) X.v[t] = c[t];
        EXPECT_LT(residual('N', 'N', 1, A, B, X, C, scale), 10.0 * std::max(m, n));
        Mat Xc = C;
        numroots::solveStandardSylvesterGeneral('N', 'N', 1, m, n, A.data(), m, B.data(), n,
                                                Xc.data(), m, &scale, &info);
        ASSERT_EQ(info, numroots::kSolved);
        expectNear(X, Xc, 1e-12 * normF(Xc));
#if NR_HAVE_SLICOT
        std::vector<double> as(m * m), bs(n * n), cs(m * n), z(n * n),
            dwork(2 * m * m + 8 * m + 5 * n + m + n + 64);
        for (int t = 0; t < m * m; ++t) as[t] = A.v[t].real();
        for (int t = 0; t < n * n; ++t) bs[t] = B.v[t].real();
        for (int t = 0; t < m * n; ++t) cs[t] = C.v[t].real();
        std::vector<int> iwork(4 * m + 4);
        const int ldwork = static_cast<int>(dwork.size());
        int sinfo = -1;
        sb04md_(&m, &n, as.data(), &m, bs.data(), &n, cs.data(), &m, z.data(), &n, iwork.data(),
                dwork.data(), &ldwork, &sinfo);
        ASSERT_EQ(sinfo, 0);
        Mat Xs(m, n);
        for (int t = 0; t < m * n; ++t) Xs.v[t] = cs[t];
        expectNear(X, Xs, 1e-11 * normF(Xs));
#endif
        for (char ta : {'N', 'C'})
            for (char tb : {'N', 'C'})
                for (int isgn : {1, -1}) {
                    Mat Ac = rng.general(m, m), Bc = rng.general(n, n);
                    for (int i = 0; i < m; ++i) Ac(i, i) += 3.0 * std::sqrt(double(m));
                    for (int i = 0; i < n; ++i)
                        Bc(i, i) += (isgn > 0 ? 3.0 : -3.0) * std::sqrt(double(n));
                    const Mat Cc = rng.general(m, n);
                    Mat Y = Cc;
                    numroots::solveStandardSylvesterGeneral(
                        ta, tb, isgn, m, n, Ac.data(), m, Bc.data(), n, Y.data(), m, &scale, &info);
                    ASSERT_EQ(info, numroots::kSolved);
                    EXPECT_LT(residual(ta, tb, isgn, Ac, Bc, Y, Cc, scale), 10.0 * std::max(m, n))
                        << ta << tb << isgn;
                }
    }
    // A = B = [0 1; -1 0]: eigenvalues +-i, so i + (-i) = 0 to rounding
    const Mat R = byRows(2, 2, {0.0, 1.0, -1.0, 0.0});
    Mat C = byRows(2, 2, {1.0, 2.0, 3.0, 4.0});
    const Mat C0 = C;
    double scale = 0.0;
    int info = -1;
    numroots::solveStandardSylvesterGeneral('N', 'N', 1, 2, 2, R.data(), 2, R.data(), 2, C.data(),
                                            2, &scale, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    EXPECT_TRUE(sameBits(C, C0));
}

// The Lyapunov solutions: Q = B^H*B gives the factor front ends' U^H*U; real data against
// SB03MD; a non-semidefinite Hermitian Q by residual, X exactly Hermitian; an unstable A is
// solved (only a singular operator is refused).
TEST(LyapunovSolution, MatchesFactorsAndSlicot) {
    for (bool discrete : {false, true})
        for (bool complex : {false, true}) {
            const int n = 12;
            Rng rng(800u + (discrete ? 1u : 0u) + (complex ? 2u : 0u));
            Mat A = rng.general(n, n, complex);
            for (cplx& x : A.v) x *= (discrete ? 0.5 : 1.0) * std::sqrt(3.0 / n);
            if (!discrete)
                for (int i = 0; i < n; ++i) A(i, i) -= 2.5;
            const Mat B = rng.general(3, n, complex);
            Mat U(n, n);
            int info = -1;
            if (discrete)
                numroots::lyapunovFactorDiscreteGeneral(n, 3, A.data(), n, B.data(), 3, U.data(), n,
                                                        &info);
            else
                numroots::lyapunovFactorContinuousGeneral(n, 3, A.data(), n, B.data(), 3, U.data(),
                                                          n, &info);
            ASSERT_EQ(info, 0);
            const Mat Xf = product(U, true, U);
            Mat X = product(B, true, B);
            double scale = 0.0;
            if (discrete)
                numroots::lyapunovSolutionDiscreteGeneral('N', n, A.data(), n, X.data(), n, &scale,
                                                          &info);
            else
                numroots::lyapunovSolutionContinuousGeneral('N', n, A.data(), n, X.data(), n,
                                                            &scale, &info);
            ASSERT_EQ(info, numroots::kSolved);
            EXPECT_EQ(scale, 1.0);
            expectNear(X, Xf, 1e-12 * normF(Xf));
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) EXPECT_EQ(X(i, j), std::conj(X(j, i)));
            // 'C' on A^H gives the same X
            const Mat AH = adjoint(A);
            Mat X2 = product(B, true, B);
            if (discrete)
                numroots::lyapunovSolutionDiscreteGeneral('C', n, AH.data(), n, X2.data(), n,
                                                          &scale, &info);
            else
                numroots::lyapunovSolutionContinuousGeneral('C', n, AH.data(), n, X2.data(), n,
                                                            &scale, &info);
            ASSERT_EQ(info, numroots::kSolved);
            expectNear(X2, Xf, 1e-12 * normF(Xf));
#if NR_HAVE_SLICOT
            if (!complex) {
                // SB03MD: A^T*X + X*A = scale*C (or A^T*X*A - X = scale*C), C = -Q
                std::vector<double> a(n * n), u(n * n), c(n * n), wr(n), wi(n),
                    dwork(4 * n * n + 16 * n);
                std::vector<int> iwork(n * n + 1);
                const Mat Q = product(B, true, B);
                for (int t = 0; t < n * n; ++t) {
                    a[t] = A.v[t].real();
                    c[t] = -Q.v[t].real();
                }
                double sscale = 0.0, sep = 0.0, ferr = 0.0;
                const int ldwork = static_cast<int>(dwork.size());
                int sinfo = -1;
                sb03md_(discrete ? "D" : "C", "X", "N", "N", &n, a.data(), &n, u.data(), &n,
                        c.data(), &n, &sscale, &sep, &ferr, wr.data(), wi.data(), iwork.data(),
                        dwork.data(), &ldwork, &sinfo, 1, 1, 1, 1);
                ASSERT_EQ(sinfo, 0);
                Mat Xs(n, n);
                for (int t = 0; t < n * n; ++t) Xs.v[t] = c[t] / sscale;
                expectNear(X, Xs, 1e-11 * normF(Xs));
                std::vector<double> ar(n * n), qr(n * n);
                for (int t = 0; t < n * n; ++t) {
                    ar[t] = A.v[t].real();
                    qr[t] = Q.v[t].real();
                }
                if (discrete)
                    numroots::lyapunovSolutionDiscreteGeneral('N', n, ar.data(), n, qr.data(), n,
                                                              &scale, &info);
                else
                    numroots::lyapunovSolutionContinuousGeneral('N', n, ar.data(), n, qr.data(), n,
                                                                &scale, &info);
                ASSERT_EQ(info, numroots::kSolved);
                for (int t = 0; t < n * n; ++t)
                    EXPECT_NEAR(qr[t], Xs.v[t].real(), 1e-11 * normF(Xs));
            }
#endif
        }
    // unstable but nonsingular, indefinite Q; then the singular A = [0 1; -1 0]
    const Mat A = byRows(2, 2, {1.0, 2.0, 0.0, -3.0});
    Mat X = byRows(2, 2, {1.0, cplx(2.0, 1.0), cplx(2.0, -1.0), -5.0});
    const Mat Q = X;
    double scale = 0.0;
    int info = -1;
    numroots::lyapunovSolutionContinuousGeneral('C', 2, A.data(), 2, X.data(), 2, &scale, &info);
    ASSERT_EQ(info, numroots::kSolved);
    Mat r = product(A, false, X);
    const Mat XAH = product(X, false, adjoint(A));
    for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] += XAH.v[t] + Q.v[t];
    EXPECT_LT(normF(r), 1e-14 * normF(X) * normF(A));
    const Mat R = byRows(2, 2, {0.0, 1.0, -1.0, 0.0});
    X = Q;
    numroots::lyapunovSolutionContinuousGeneral('N', 2, R.data(), 2, X.data(), 2, &scale, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    EXPECT_TRUE(sameBits(X, Q));
    numroots::lyapunovSolutionDiscreteGeneral('N', 2, R.data(), 2, X.data(), 2, &scale, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    numroots::lyapunovSolutionDiscreteGeneral('x', 2, R.data(), 2, X.data(), 2, &scale, &info);
    EXPECT_EQ(info, -1);
}

}  // namespace
