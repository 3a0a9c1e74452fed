// Hermitian congruence R = X^H*Hh*X or X*Hh*X^H against a plain triple loop, with the state
// it leaves in H, the exact Hermitian symmetry of R and the immediate return for empty shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

#include "kernels/kernels.hpp"
#include "tests/sylvester/test_matrices.hpp"

namespace {

const double kEps = 2.220446049250313e-16;

// The n x n Hermitian matrix given by the upper triangle of H, diagonal imaginary parts dropped.
CMatrix hermitianFromUpper(const CMatrix& H, int n) {
    CMatrix hh(H.size());
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            hh[i + j * n] = H[i + j * n];
            hh[j + i * n] = std::conj(H[i + j * n]);
        }
        hh[j + j * n] = H[j + j * n].real();
    }
    return hh;
}

// X^H*Hh*X (X n x m) when conjugateFirst, else X*Hh*X^H (X m x n); m x m.
CMatrix referenceCongruence(bool conjugateFirst, int m, int n, const CMatrix& X,
                            const CMatrix& hh) {
    // R = Y^H*Hh*Y with the n x m matrix Y = X (conjugateFirst) or Y = X^H
    auto y = [&](int row, int col) {
        return conjugateFirst ? X[row + col * n] : std::conj(X[col + row * m]);
    };
    CMatrix r(static_cast<std::size_t>(m) * m);
    for (int b = 0; b < m; ++b)
        for (int a = 0; a < m; ++a) {
            cplx v = 0;
            for (int j = 0; j < n; ++j) {
                cplx hy = 0;
                for (int i = 0; i < n; ++i) hy += std::conj(y(i, a)) * hh[i + j * n];
                v += hy * y(j, b);
            }
            r[a + b * m] = v;
        }
    return r;
}

double maxAbsDiff(const CMatrix& a, const CMatrix& b) {
    double d = 0;
    for (std::size_t t = 0; t < a.size(); ++t) d = std::max(d, std::abs(a[t] - b[t]));
    return d;
}

struct Shape {
    int m, n;
};
struct Flag {
    const char* text;
    bool conjugateFirst;  // selects X^H*Hh*X
};
void PrintTo(const Shape& sh, std::ostream* os) {
    *os << sh.m << "x" << sh.n;
}
void PrintTo(const Flag& f, std::ostream* os) {
    *os << '"' << f.text << '"';
}

class Congruence : public testing::TestWithParam<std::tuple<Shape, Flag>> {};

// H with nonzero imaginary parts on its diagonal and NaN below it, R and work full of NaN:
// none of these may reach R.
TEST_P(Congruence, MatchesReferenceAndLeavesHalfDiagonal) {
    const auto [shape, flag] = GetParam();
    const int m = shape.m, n = shape.n;
    RandomMatrices rnd(400u + 37u * m + n);
    const CMatrix X = rnd.general(flag.conjugateFirst ? n : m, flag.conjugateFirst ? m : n);
    CMatrix H0(static_cast<std::size_t>(n) * n, kNaNc);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) H0[i + j * n] = rnd.entry();
    const CMatrix hh = hermitianFromUpper(H0, n);
    CMatrix H = H0, Xc = X;
    CMatrix R(static_cast<std::size_t>(m) * m, kNaNc);
    CMatrix work(static_cast<std::size_t>(m) * n, kNaNc);

    hermitianCongruence(flag.text, m, n, Xc.data(), H.data(), R.data(), work.data());

    const CMatrix ref = referenceCongruence(flag.conjugateFirst, m, n, X, hh);
    const double bound = 8.0 * n * kEps * frobenius(X) * frobenius(X) * frobenius(hh);
    EXPECT_LE(maxAbsDiff(R, ref), bound);
    for (int j = 0; j < m; ++j) {
        EXPECT_EQ(R[j + j * m].imag(), 0.0) << "R(" << j << "," << j << ")";
        for (int i = 0; i < j; ++i)
            EXPECT_TRUE(sameBits(R[j + i * m], std::conj(R[i + j * m])))
                << "R(" << j << "," << i << ")";
    }
    // H: diagonal halved real part, everything else as passed in; X untouched.
    CMatrix expectH = H0;
    for (int i = 0; i < n; ++i) expectH[i * (n + 1)] = cplx(0.5 * H0[i * (n + 1)].real(), 0.0);
    EXPECT_TRUE(sameBits(H, expectH));
    EXPECT_TRUE(sameBits(Xc, X));
}

INSTANTIATE_TEST_SUITE_P(Cases, Congruence,
                         testing::Combine(testing::Values(Shape{1, 1}, Shape{1, 4}, Shape{4, 1},
                                                          Shape{3, 5}, Shape{6, 2}, Shape{20, 13}),
                                          testing::Values(Flag{"C", true}, Flag{"c", false},
                                                          Flag{"N", false}, Flag{"CX", false},
                                                          Flag{"", false})),
                         [](const auto& info) {
                             const Shape sh = std::get<0>(info.param);
                             const std::string flag = std::get<1>(info.param).text;
                             return std::to_string(sh.m) + "x" + std::to_string(sh.n) + "_flag" +
                                    (flag.empty() ? std::string("Empty") : flag);
                         });

// Real data: the imaginary parts of R are signed zeros, and the lower triangle still carries
// the exact sign-flipped copy of the upper one.
TEST(CongruenceSymmetry, SignedZerosMirrored) {
    const int m = 4, n = 3;
    RandomMatrices rnd(21);
    CMatrix X(m * n), H(n * n), R(m * m, kNaNc), work(m * n);
    for (cplx& v : X) v = rnd.uniform(-1, 1);
    for (cplx& v : H) v = rnd.uniform(-1, 1);

    hermitianCongruence("N", m, n, X.data(), H.data(), R.data(), work.data());

    for (int j = 0; j < m; ++j)
        for (int i = 0; i < j; ++i) {
            ASSERT_EQ(R[i + j * m].imag(), 0.0);
            EXPECT_TRUE(sameBits(R[j + i * m], std::conj(R[i + j * m])))
                << "R(" << j << "," << i << ") = " << R[j + i * m];
        }
}

// H is left holding T, so a second call transforms a matrix with half the diagonal.
TEST(CongruenceReuse, SecondCallUsesHalvedDiagonal) {
    const int m = 3, n = 4;
    RandomMatrices rnd(9);
    const CMatrix X = rnd.general(m, n);
    CMatrix H(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) H[i + j * n] = rnd.entry() + (i == j ? 2.0 : 0.0);
    CMatrix R1(m * m), R2(m * m), work(m * n);

    hermitianCongruence("N", m, n, X.data(), H.data(), R1.data(), work.data());
    const CMatrix afterFirst = H;
    hermitianCongruence("N", m, n, X.data(), H.data(), R2.data(), work.data());

    const CMatrix ref2 = referenceCongruence(false, m, n, X, hermitianFromUpper(afterFirst, n));
    EXPECT_LE(maxAbsDiff(R2, ref2), 1e-13);
    EXPECT_GT(maxAbsDiff(R1, R2), 0.1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(H[i * (n + 1)], cplx(0.5 * afterFirst[i * (n + 1)].real(), 0.0));
}

// Empty and negative shapes return at once: no buffer is touched, H included.
TEST(CongruenceEmpty, TouchesNothing) {
    const Shape shapes[] = {{0, 3}, {3, 0}, {0, 0}, {-1, 2}, {2, -2}};
    RandomMatrices rnd(3);
    for (const Shape sh : shapes) {
        for (const char* flag : {"C", "N"}) {
            const CMatrix X0 = rnd.general(3, 3), H0 = rnd.general(3, 3);
            const CMatrix R0 = rnd.general(3, 3), W0 = rnd.general(3, 3);
            CMatrix X = X0, H = H0, R = R0, W = W0;
            hermitianCongruence(flag, sh.m, sh.n, X.data(), H.data(), R.data(), W.data());
            EXPECT_TRUE(sameBits(X, X0) && sameBits(H, H0) && sameBits(R, R0) && sameBits(W, W0))
                << sh.m << "x" << sh.n << " flag " << flag;
        }
    }
}

}  // namespace
