// Shared pieces of the benchmarks: seeded random matrices, the LAPACK/BLAS/SLICOT routines
// that only the benchmarks call, and a small column-major matrix type.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "kernels/cplx.hpp"
#include "lapack/lapack.hpp"

using numroots::cplx;

extern "C" {

// Triangular Sylvester equation op(A)*X + isgn*X*op(B) = scale*C: unblocked and blocked.
void ztrsyl_(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
             const cplx* a, const int* lda, const cplx* b, const int* ldb, cplx* c, const int* ldc,
             double* scale, int* info, flen, flen);
void ztrsyl3_(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
              const cplx* a, const int* lda, const cplx* b, const int* ldb, cplx* c, const int* ldc,
              double* scale, double* swork, const int* ldswork, int* info, flen, flen);
void dtrsyl_(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
             const double* a, const int* lda, const double* b, const int* ldb, double* c,
             const int* ldc, double* scale, int* info, flen, flen);
void dtrsyl3_(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
              const double* a, const int* lda, const double* b, const int* ldb, double* c,
              const int* ldc, double* scale, int* iwork, const int* liwork, double* swork,
              const int* ldswork, int* info, flen, flen);

// Generalized eigenvalues with the blocked Hessenberg-triangular reduction (same arguments as
// xGGEV; LAPACK 3.6.0 and later).
void dggev3_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
             double* b, const int* ldb, double* alphar, double* alphai, double* beta, double* vl,
             const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork,
             int* info, flen, flen);
void zggev3_(const char* jobvl, const char* jobvr, const int* n, cplx* a, const int* lda, cplx* b,
             const int* ldb, cplx* alpha, cplx* beta, cplx* vl, const int* ldvl, cplx* vr,
             const int* ldvr, cplx* work, const int* lwork, double* rwork, int* info, flen, flen);

// SLICOT: Cholesky factor of a Lyapunov solution on a real Schur form (Hammarling), the
// driver with the Schur factors supplied, and its core on the Schur form itself.
void sb03od_(const char* dico, const char* fact, const char* trans, const int* n, const int* m,
             double* a, const int* lda, double* q, const int* ldq, double* b, const int* ldb,
             double* scale, double* wr, double* wi, double* dwork, const int* ldwork, int* info,
             flen, flen, flen);
void sb03ou_(const int* discr, const int* ltrans, const int* n, const int* m, const double* a,
             const int* lda, double* b, const int* ldb, double* tau, double* u, const int* ldu,
             double* scale, double* dwork, const int* ldwork, int* info);

}  // extern "C"

namespace nrbench {

// trace(X) = ||U||_F^2 / scale^2 for the factor U that SLICOT returns in the upper triangle of
// the n x n block b (leading dimension ldb) with its scale: a check figure of the solution.
inline double upperTrace(int n, const double* b, int ldb, double scale) {
    double t = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) {
            const double x = b[i + static_cast<std::size_t>(j) * ldb];
            t += x * x;
        }
    return t / (scale * scale);
}

// A fixed-seed source of normal deviates: the same matrices in every run and every flavour.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    double normal() { return normal_(engine_); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform_(engine_); }
    // real part normal, imaginary part normal too when complex
    cplx entry(bool complex) { return complex ? cplx(normal(), normal()) : cplx(normal(), 0.0); }

private:
    std::mt19937_64 engine_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

// Column-major rows x cols matrix, leading dimension rows.
template <class T>
struct Matrix {
    int rows = 0, cols = 0;
    std::vector<T> v;
    Matrix() = default;
    Matrix(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * c, T(0.0)) {}
    T& operator()(int i, int j) { return v[i + static_cast<std::size_t>(j) * rows]; }
    const T& operator()(int i, int j) const { return v[i + static_cast<std::size_t>(j) * rows]; }
    T* data() { return v.data(); }
    const T* data() const { return v.data(); }
};

// Complex Schur form of a (n x n): T upper triangular and Z unitary with a = Z*T*Z^H.
inline void complexSchur(const Matrix<cplx>& a, Matrix<cplx>& t, Matrix<cplx>& z) {
    const int n = a.rows;
    t = a;
    z = Matrix<cplx>(n, n);
    int sdim = 0, info = 0, lwork = -1;
    std::vector<cplx> w(n);
    std::vector<double> rwork(n);
    cplx query;
    zgees_("V", "N", nullptr, &n, t.data(), &n, &sdim, w.data(), z.data(), &n, &query, &lwork,
           rwork.data(), nullptr, &info, 1, 1);
    lwork = static_cast<int>(query.real());
    std::vector<cplx> work(lwork);
    zgees_("V", "N", nullptr, &n, t.data(), &n, &sdim, w.data(), z.data(), &n, work.data(), &lwork,
           rwork.data(), nullptr, &info, 1, 1);
    // exact zeros below the diagonal
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) t(i, j) = 0.0;
}

// Real Schur form of a (n x n): S quasi-triangular and Q orthogonal with a = Q*S*Q^T.
inline void realSchur(const Matrix<double>& a, Matrix<double>& s, Matrix<double>& q) {
    const int n = a.rows;
    s = a;
    q = Matrix<double>(n, n);
    int sdim = 0, info = 0, lwork = -1;
    std::vector<double> wr(n), wi(n);
    double query = 0.0;
    dgees_("V", "N", nullptr, &n, s.data(), &n, &sdim, wr.data(), wi.data(), q.data(), &n, &query,
           &lwork, nullptr, &info, 1, 1);
    lwork = static_cast<int>(query);
    std::vector<double> work(lwork);
    dgees_("V", "N", nullptr, &n, s.data(), &n, &sdim, wr.data(), wi.data(), q.data(), &n,
           work.data(), &lwork, nullptr, &info, 1, 1);
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i) s(i, j) = 0.0;
}

}  // namespace nrbench
