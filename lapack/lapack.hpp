// Every LAPACK and BLAS routine the system calls, with thin overloaded wrappers so that one
// templated algorithm serves real (double) and complex (std::complex<double>) data.
//
// Calling convention: every argument by reference. Routines that take character flags get
// the hidden character-length arguments after their last argument, each with the value 1:
// a gfortran-built LAPACK may use that stack space, and passing it is harmless elsewhere.
#pragma once

#include <complex>
#include <cstddef>

#include "kernels/cplx.hpp"

using numroots::cplx;
using flen = std::size_t;  // hidden Fortran character length

extern "C" {

// Norms: largest entry magnitude ("M") and friends of a general matrix.
double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda,
               double* work, flen);
double zlange_(const char* norm, const int* m, const int* n, const cplx* a, const int* lda,
               double* work, flen);
double dznrm2_(const int* n, const cplx* x, const int* incx);
double dnrm2_(const int* n, const double* x, const int* incx);

// Level-1 BLAS: x := alpha*x, y := x, y := alpha*x + y, swaps and plane rotations.
void dscal_(const int* n, const double* da, double* x, const int* incx);
void zdscal_(const int* n, const double* da, cplx* x, const int* incx);
void zscal_(const int* n, const cplx* za, cplx* x, const int* incx);
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
void zcopy_(const int* n, const cplx* x, const int* incx, cplx* y, const int* incy);
void zaxpy_(const int* n, const cplx* za, const cplx* x, const int* incx, cplx* y, const int* incy);
void zswap_(const int* n, cplx* x, const int* incx, cplx* y, const int* incy);
void zrot_(const int* n, cplx* x, const int* incx, cplx* y, const int* incy, const double* c,
           const cplx* s);
void zlartg_(const cplx* f, const cplx* g, double* c, cplx* s, cplx* r);

// Level-2 BLAS: rank-one updates, matrix-vector products, triangular solves and products.
void dger_(const int* m, const int* n, const double* alpha, const double* x, const int* incx,
           const double* y, const int* incy, double* a, const int* lda);
void zgeru_(const int* m, const int* n, const cplx* alpha, const cplx* x, const int* incx,
            const cplx* y, const int* incy, cplx* a, const int* lda);
void zgerc_(const int* m, const int* n, const cplx* alpha, const cplx* x, const int* incx,
            const cplx* y, const int* incy, cplx* a, const int* lda);
void zgemv_(const char* trans, const int* m, const int* n, const cplx* alpha, const cplx* a,
            const int* lda, const cplx* x, const int* incx, const cplx* beta, cplx* y,
            const int* incy, flen);
void ztrsv_(const char* uplo, const char* trans, const char* diag, const int* n, const cplx* a,
            const int* lda, cplx* x, const int* incx, flen, flen, flen);
void ztrmv_(const char* uplo, const char* trans, const char* diag, const int* n, const cplx* a,
            const int* lda, cplx* x, const int* incx, flen, flen, flen);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy, flen);
void dtrmv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a,
            const int* lda, double* x, const int* incx, flen, flen, flen);

// Level-3 BLAS: triangular matrix product, symmetric rank-k and Hermitian rank-2k updates.
void ztrmm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
            const int* n, const cplx* alpha, const cplx* a, const int* lda, cplx* b, const int* ldb,
            flen, flen, flen, flen);
void dtrmm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
            const int* n, const double* alpha, const double* a, const int* lda, double* b,
            const int* ldb, flen, flen, flen, flen);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc, flen,
            flen);
void zher2k_(const char* uplo, const char* trans, const int* n, const int* k, const cplx* alpha,
             const cplx* a, const int* lda, const cplx* b, const int* ldb, const double* beta,
             cplx* c, const int* ldc, flen, flen);

// Householder reflectors: generate H with H^H*(alpha; x) = (beta; 0), apply H from a side.
void dlarfg_(const int* n, double* alpha, double* x, const int* incx, double* tau);
void zlarfg_(const int* n, cplx* alpha, cplx* x, const int* incx, cplx* tau);
void dlarfx_(const char* side, const int* m, const int* n, const double* v, const double* tau,
             double* c, const int* ldc, double* work, flen);
void zlarfx_(const char* side, const int* m, const int* n, const cplx* v, const cplx* tau, cplx* c,
             const int* ldc, cplx* work, flen);

// Factorisations and triangular systems: QR, and a triangular solve with a singularity test.
void zgeqrf_(const int* m, const int* n, cplx* a, const int* lda, cplx* tau, cplx* work,
             const int* lwork, int* info);
void zunmqr_(const char* side, const char* trans, const int* m, const int* n, const int* k,
             const cplx* a, const int* lda, const cplx* tau, cplx* c, const int* ldc, cplx* work,
             const int* lwork, int* info, flen, flen);
void ztrtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs,
             const cplx* a, const int* lda, cplx* b, const int* ldb, int* info, flen, flen, flen);

// Eigenvalues of a general matrix.
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* wr, double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr,
            double* work, const int* lwork, int* info, flen, flen);
void zgeev_(const char* jobvl, const char* jobvr, const int* n, cplx* a, const int* lda, cplx* w,
            cplx* vl, const int* ldvl, cplx* vr, const int* ldvr, cplx* work, const int* lwork,
            double* rwork, int* info, flen, flen);

// Generalized eigenvalues of a pencil (A, B) as quotients alpha/beta: the older drivers
// (xGEGV) and the ones that replaced them (xGGEV), with the same arguments.
void dgegv_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* b, const int* ldb, double* alphar, double* alphai, double* beta, double* vl,
            const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info,
            flen, flen);
void zgegv_(const char* jobvl, const char* jobvr, const int* n, cplx* a, const int* lda, cplx* b,
            const int* ldb, cplx* alpha, cplx* beta, cplx* vl, const int* ldvl, cplx* vr,
            const int* ldvr, cplx* work, const int* lwork, double* rwork, int* info, flen, flen);
void dggev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* b, const int* ldb, double* alphar, double* alphai, double* beta, double* vl,
            const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info,
            flen, flen);
void zggev_(const char* jobvl, const char* jobvr, const int* n, cplx* a, const int* lda, cplx* b,
            const int* ldb, cplx* alpha, cplx* beta, cplx* vl, const int* ldvl, cplx* vr,
            const int* ldvr, cplx* work, const int* lwork, double* rwork, int* info, flen, flen);

// Level-3 BLAS: C := alpha*op(A)*op(B) + beta*C, and B := alpha*op(A)^-1*B (side "L") or
// alpha*B*op(A)^-1 with A triangular (the Level-3 solvers).
void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const cplx* alpha, const cplx* a, const int* lda, const cplx* b, const int* ldb,
            const cplx* beta, cplx* c, const int* ldc, flen, flen);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, flen, flen);
void ztrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
            const int* n, const cplx* alpha, const cplx* a, const int* lda, cplx* b, const int* ldb,
            flen, flen, flen, flen);

// Schur factorisations A = Z*T*Z^H (complex) and A = Q*S*Q^T (real, S quasi-triangular), no
// reordering (select and bwork unused), and the real QR factorisation (the front ends).
void zgees_(const char* jobvs, const char* sort, void* select, const int* n, cplx* a,
            const int* lda, int* sdim, cplx* w, cplx* vs, const int* ldvs, cplx* work,
            const int* lwork, double* rwork, int* bwork, int* info, flen, flen);
void dgees_(const char* jobvs, const char* sort, void* select, const int* n, double* a,
            const int* lda, int* sdim, double* wr, double* wi, double* vs, const int* ldvs,
            double* work, const int* lwork, int* bwork, int* info, flen, flen);
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work,
             const int* lwork, int* info);

}  // extern "C"

// Overloads on the scalar type: one call site for the real and the complex path.
namespace la {

inline double lange(const char* norm, int m, int n, const double* a, int lda, double* work) {
    return dlange_(norm, &m, &n, a, &lda, work, 1);
}
inline double lange(const char* norm, int m, int n, const cplx* a, int lda, double* work) {
    return zlange_(norm, &m, &n, a, &lda, work, 1);
}

// x := da*x with a real da.
inline void scal(int n, double da, double* x, int incx) { dscal_(&n, &da, x, &incx); }
inline void scal(int n, double da, cplx* x, int incx) { zdscal_(&n, &da, x, &incx); }
// x := a*x with a of the path's type.
inline void scale(int n, double a, double* x, int incx) { dscal_(&n, &a, x, &incx); }
inline void scale(int n, cplx a, cplx* x, int incx) { zscal_(&n, &a, x, &incx); }

inline void copy(int n, const double* x, int incx, double* y, int incy) {
    dcopy_(&n, x, &incx, y, &incy);
}
inline void copy(int n, const cplx* x, int incx, cplx* y, int incy) {
    zcopy_(&n, x, &incx, y, &incy);
}

inline void larfg(int n, double* alpha, double* x, int incx, double* tau) {
    dlarfg_(&n, alpha, x, &incx, tau);
}
inline void larfg(int n, cplx* alpha, cplx* x, int incx, cplx* tau) {
    zlarfg_(&n, alpha, x, &incx, tau);
}

inline void larfx(const char* side, int m, int n, const double* v, double tau, double* c, int ldc,
                  double* work) {
    dlarfx_(side, &m, &n, v, &tau, c, &ldc, work, 1);
}
inline void larfx(const char* side, int m, int n, const cplx* v, cplx tau, cplx* c, int ldc,
                  cplx* work) {
    zlarfx_(side, &m, &n, v, &tau, c, &ldc, work, 1);
}

// A := A + alpha*x*y^T (y not conjugated).
inline void geru(int m, int n, double alpha, const double* x, int incx, const double* y, int incy,
                 double* a, int lda) {
    dger_(&m, &n, &alpha, x, &incx, y, &incy, a, &lda);
}
inline void geru(int m, int n, cplx alpha, const cplx* x, int incx, const cplx* y, int incy,
                 cplx* a, int lda) {
    zgeru_(&m, &n, &alpha, x, &incx, y, &incy, a, &lda);
}

// y := alpha*op(A)*x + beta*y; trans "N" or "C" (the transpose on the real path).
inline void gemv(const char* trans, int m, int n, double alpha, const double* a, int lda,
                 const double* x, int incx, double beta, double* y, int incy) {
    dgemv_(trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);
}
inline void gemv(const char* trans, int m, int n, cplx alpha, const cplx* a, int lda, const cplx* x,
                 int incx, cplx beta, cplx* y, int incy) {
    zgemv_(trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);
}

// x := op(A)*x with A triangular.
inline void trmv(const char* uplo, const char* trans, const char* diag, int n, const double* a,
                 int lda, double* x, int incx) {
    dtrmv_(uplo, trans, diag, &n, a, &lda, x, &incx, 1, 1, 1);
}
inline void trmv(const char* uplo, const char* trans, const char* diag, int n, const cplx* a,
                 int lda, cplx* x, int incx) {
    ztrmv_(uplo, trans, diag, &n, a, &lda, x, &incx, 1, 1, 1);
}

// C := alpha*op(A)*op(B) + beta*C.
inline void gemm(const char* transa, const char* transb, int m, int n, int k, double alpha,
                 const double* a, int lda, const double* b, int ldb, double beta, double* c,
                 int ldc) {
    dgemm_(transa, transb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}
inline void gemm(const char* transa, const char* transb, int m, int n, int k, cplx alpha,
                 const cplx* a, int lda, const cplx* b, int ldb, cplx beta, cplx* c, int ldc) {
    zgemm_(transa, transb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

// B := alpha*op(A)*B (side "L") or alpha*B*op(A) (side "R") with A triangular.
inline void trmm(const char* side, const char* uplo, const char* transa, const char* diag, int m,
                 int n, double alpha, const double* a, int lda, double* b, int ldb) {
    dtrmm_(side, uplo, transa, diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);
}
inline void trmm(const char* side, const char* uplo, const char* transa, const char* diag, int m,
                 int n, cplx alpha, const cplx* a, int lda, cplx* b, int ldb) {
    ztrmm_(side, uplo, transa, diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);
}

}  // namespace la
