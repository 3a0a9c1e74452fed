// The recursive Lyapunov solvers and their kernels called the same way for both kinds of
// equation, for the tests that compare them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <vector>

#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"

namespace lyapunov_recursive_support {

using namespace testkit;
using numroots::cplx;

inline Mat kernelFactor(Kind kind, const Mat& A, const Mat& B, int* info) {
    const int n = A.rows, m = B.rows;
    Mat b = B, U(n, n);
    if (kind == Kind::continuous) {
        std::vector<cplx> work(numroots::lyapunovContinuousWorkSize(n));
        numroots::lyapunovFactorContinuous(n, m, A.data(), b.data(), U.data(), work.data(), info);
    } else {
        std::vector<cplx> work(numroots::lyapunovDiscreteWorkSize(n));
        numroots::lyapunovFactorDiscrete(n, m, A.data(), b.data(), U.data(), work.data(), info);
    }
    return U;
}

// The recursive solver on padded copies (NaN in the padding and below A's diagonal, NaN in U
// before the call) with a NaN workspace of exactly the documented size, canaries behind lwork
// that must stay as they were; crossover 0 is the library's.
inline Mat recursiveFactor(Kind kind, const Mat& A, const Mat& B, int* info, int crossover = 0) {
    namespace si = numroots::solvers_internal;
    const int n = A.rows, m = B.rows;
    const int lda = n + 2, ldb = std::max(1, m + 1), ldu = n + 3;
    std::vector<cplx> a(static_cast<std::size_t>(lda) * n, kNaNc);
    std::vector<cplx> b(static_cast<std::size_t>(ldb) * n, kNaNc);
    std::vector<cplx> u(static_cast<std::size_t>(ldu) * n, kNaNc);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i <= j; ++i) a[i + static_cast<std::size_t>(j) * lda] = A(i, j);
        for (int i = 0; i < m; ++i) b[i + static_cast<std::size_t>(j) * ldb] = B(i, j);
    }
    const bool continuous = kind == Kind::continuous;
    const int c = crossover ? crossover
                            : (continuous ? numroots::kLyapunovCrossover
                                          : numroots::kLyapunovDiscreteCrossover);
    std::vector<cplx> work = poisoned(continuous ? si::lyapunovContinuousRecursiveWorkSize(n, m, c)
                                                 : si::lyapunovDiscreteRecursiveWorkSize(n, m, c));
    const std::size_t lwork = work.size();
    const std::vector<cplx> canaries = sentinel(16);
    work.insert(work.end(), canaries.begin(), canaries.end());
    *info = -99;
    if (crossover == 0 && continuous) {
        numroots::lyapunovFactorContinuousRecursive(n, m, a.data(), lda, b.data(), ldb, u.data(),
                                                    ldu, work.data(), lwork, info);
    } else if (crossover == 0) {
        numroots::lyapunovFactorDiscreteRecursive(n, m, a.data(), lda, b.data(), ldb, u.data(), ldu,
                                                  work.data(), lwork, info);
    } else if (continuous) {
        si::lyapunovFactorContinuousRecursive(n, m, a.data(), lda, b.data(), ldb, u.data(), ldu,
                                              work.data(), lwork, crossover, info);
    } else {
        si::lyapunovFactorDiscreteRecursive(n, m, a.data(), lda, b.data(), ldb, u.data(), ldu,
                                            work.data(), lwork, crossover, info);
    }
    EXPECT_TRUE(sameBits(std::vector<cplx>(work.begin() + lwork, work.end()), canaries))
        << "written behind lwork";
    Mat U(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const cplx x = u[i + static_cast<std::size_t>(j) * ldu];
            if (i > j) {
                EXPECT_TRUE(std::isnan(x.real()));  // below the diagonal: untouched
            }
            U(i, j) = i <= j ? x : cplx(0.0, 0.0);
        }
    return U;
}

inline Mat gram(const Mat& U) { return product(U, true, U); }

inline double relativeDistance(const Mat& X, const Mat& Y) {
    Mat d = X;
    for (std::size_t t = 0; t < d.v.size(); ++t) d.v[t] -= Y.v[t];
    return normF(d) / normF(Y);
}

struct Shape {
    int n, m;
};
inline void PrintTo(const Shape& sh, std::ostream* os) { *os << "n" << sh.n << "_m" << sh.m; }

// Arguments as -position; m = 0 and n = 0 return status 0 at once; U is not written.
inline void expectArgumentsChecked(Kind kind, unsigned seed) {
    const bool continuous = kind == Kind::continuous;
    Rng rng(seed);
    const Mat A = rng.stableTriangular(kind, 4, true);
    Mat B = rng.general(2, 4), U(4, 4);
    const std::size_t size = continuous ? numroots::lyapunovContinuousRecursiveWorkSize(4, 2)
                                        : numroots::lyapunovDiscreteRecursiveWorkSize(4, 2);
    std::vector<cplx> work(size);
    struct Case {
        int n, m, lda, ldb, ldu;
        std::size_t lwork;
        int info;
    };
    const Case cases[] = {{-1, 2, 4, 2, 4, size, -1}, {4, -1, 4, 2, 4, size, -2},
                          {4, 2, 3, 2, 4, size, -4},  {4, 2, 4, 1, 4, size, -6},
                          {4, 2, 4, 2, 3, size, -8},  {4, 2, 4, 2, 4, size - 1, -10},
                          {4, 0, 4, 1, 4, 0, 0},      {0, 2, 1, 2, 1, 0, 0}};
    for (const Case& c : cases) {
        int info = 99;
        if (continuous)
            numroots::lyapunovFactorContinuousRecursive(c.n, c.m, A.data(), c.lda, B.data(), c.ldb,
                                                        U.data(), c.ldu, work.data(), c.lwork,
                                                        &info);
        else
            numroots::lyapunovFactorDiscreteRecursive(c.n, c.m, A.data(), c.lda, B.data(), c.ldb,
                                                      U.data(), c.ldu, work.data(), c.lwork, &info);
        EXPECT_EQ(info, c.info) << c.n << " " << c.m;
    }
    EXPECT_EQ(normF(U), 0.0);
}

}  // namespace lyapunov_recursive_support
