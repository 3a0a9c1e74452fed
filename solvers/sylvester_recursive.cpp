// Recursive blocked solver of A*X*B^H + s*X = C on upper triangular A and B: the larger
// dimension is halved, the trailing half solved, the leading half updated by one ZTRMM and one
// ZGEMM and solved; blocks with both sizes at most the crossover go to the kernel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "kernels/kernels_internal.hpp"
#include "lapack/lapack.hpp"
#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"

namespace numroots {
namespace solvers_internal {
namespace {

const cplx kOne(1.0, 0.0);
const cplx kMinusOne(-1.0, 0.0);

using Index = std::ptrdiff_t;

// The workspace of one call, sized and carved by this one function: the update's scratch Y
// (the larger half times the other dimension, at most m*n; none when the kernel takes the
// whole problem), then the kernel's own workspace for blocks of at most c x c (c the block
// size); the kernel works on the blocks of A, B and C in place.
struct SylvesterRecursiveLayout {
    std::uint64_t y = 0, kernel = 0, total = 0;
    int c = 0;
};

// The largest update scratch the recursion on an m x n problem needs: m2*n when m >= n is
// split, m*n2 otherwise, over every level.
std::uint64_t updateSize(int m, int n, int crossover) {
    if (m <= crossover && n <= crossover) return 0;
    if (m >= n) {
        const int m1 = splitPoint(m), m2 = m - m1;
        return std::max({std::uint64_t(m2) * std::uint64_t(n), updateSize(m2, n, crossover),
                         updateSize(m1, n, crossover)});
    }
    const int n1 = splitPoint(n), n2 = n - n1;
    return std::max({std::uint64_t(m) * std::uint64_t(n2), updateSize(m, n2, crossover),
                     updateSize(m, n1, crossover)});
}

SylvesterRecursiveLayout sylvesterRecursiveLayout(int m, int n, int crossover) {
    SylvesterRecursiveLayout at;
    if (m < 1 || n < 1 || crossover < 1) return at;
    at.c = std::min(crossover, std::max(m, n));
    at.y = 0;
    at.kernel = updateSize(m, n, crossover);
    at.total = at.kernel + sylvesterWorkSize(at.c, at.c);
    return at;
}

struct Recursion {
    int s;
    int crossover;
    Index lda, ldb, ldc;
    cplx* y;       // scratch for the update, up to m*n entries
    cplx* kernel;  // the kernel's workspace
};

// Solves the m x n problem at (A, B, C); returns the kernel's status of a failed base block.
int solveBlock(const Recursion& r, int m, int n, const cplx* A, const cplx* B, cplx* C) {
    if (m <= r.crossover && n <= r.crossover) {
        // the kernel on the blocks in place
        int info = 0;
        kernels_internal::solveTriangularSylvester(m, n, r.s, A, static_cast<int>(r.lda), B,
                                                   static_cast<int>(r.ldb), C,
                                                   static_cast<int>(r.ldc), r.kernel, &info);
        return info;
    }
    if (m >= n) {
        const int m1 = splitPoint(m), m2 = m - m1;
        const cplx* A_TL = A;
        const cplx* A_TR = A + m1 * r.lda;
        const cplx* A_BR = A + m1 + m1 * r.lda;
        cplx* C_T = C;
        cplx* C_B = C + m1;
        // A_BR*X_B*B^H + s*X_B = C_B
        if (int info = solveBlock(r, m2, n, A_BR, B, C_B)) return info;
        // Y = X_B*B^H;  C_T = C_T - A_TR*Y
        copyBlock(m2, n, C_B, r.ldc, r.y, m2);
        const int lda = static_cast<int>(r.lda), ldb = static_cast<int>(r.ldb);
        const int ldc = static_cast<int>(r.ldc);
        ztrmm_("R", "U", "C", "N", &m2, &n, &kOne, B, &ldb, r.y, &m2, 1, 1, 1, 1);
        zgemm_("N", "N", &m1, &n, &m2, &kMinusOne, A_TR, &lda, r.y, &m2, &kOne, C_T, &ldc, 1, 1);
        // A_TL*X_T*B^H + s*X_T = C_T
        return solveBlock(r, m1, n, A_TL, B, C_T);
    }
    const int n1 = splitPoint(n), n2 = n - n1;
    const cplx* B_TL = B;
    const cplx* B_TR = B + n1 * r.ldb;
    const cplx* B_BR = B + n1 + n1 * r.ldb;
    cplx* C_L = C;
    cplx* C_R = C + n1 * r.ldc;
    // A*X_R*B_BR^H + s*X_R = C_R
    if (int info = solveBlock(r, m, n2, A, B_BR, C_R)) return info;
    // Y = A*X_R;  C_L = C_L - Y*B_TR^H
    copyBlock(m, n2, C_R, r.ldc, r.y, m);
    const int lda = static_cast<int>(r.lda), ldb = static_cast<int>(r.ldb);
    const int ldc = static_cast<int>(r.ldc);
    ztrmm_("L", "U", "N", "N", &m, &n2, &kOne, A, &lda, r.y, &m, 1, 1, 1, 1);
    zgemm_("N", "C", &m, &n1, &n2, &kMinusOne, r.y, &m, B_TR, &ldb, &kOne, C_L, &ldc, 1, 1);
    // A*X_L*B_TL^H + s*X_L = C_L
    return solveBlock(r, m, n1, A, B_TL, C_L);
}

}  // namespace

std::size_t sylvesterRecursiveWorkSize(int m, int n, int crossover) {
    return saturatedSize(sylvesterRecursiveLayout(m, n, crossover).total);
}

void solveTriangularSylvesterRecursive(int m, int n, int s, const cplx* A, int lda, const cplx* B,
                                       int ldb, cplx* C, int ldc, cplx* work, std::size_t lwork,
                                       int crossover, int* info) {
    if (info == nullptr) return;
    *info = crossover < 1 ? -12
                          : sylvesterArgumentStatus(m, n, A, lda, B, ldb, C, ldc, work, lwork,
                                                    sylvesterRecursiveWorkSize(m, n, crossover));
    if (*info != 0) return;
    if (m == 0 || n == 0) return;
    // the kernel's pivots in its order of steps, before anything is written
    if ((*info = kernels_internal::sylvesterPivotStatus(m, n, s, A, lda, B, ldb)) != 0) return;

    const SylvesterRecursiveLayout at = sylvesterRecursiveLayout(m, n, crossover);
    Recursion r{s, at.c, lda, ldb, ldc, work + at.y, work + at.kernel};
    if (solveBlock(r, m, n, A, B, C) != 0) *info = std::max(m, n) + 1;
}

}  // namespace solvers_internal

std::size_t sylvesterRecursiveWorkSize(int m, int n) {
    return solvers_internal::sylvesterRecursiveWorkSize(m, n, kSylvesterCrossover);
}

void solveTriangularSylvesterRecursive(int m, int n, int s, const cplx* A, int lda, const cplx* B,
                                       int ldb, cplx* C, int ldc, cplx* work, std::size_t lwork,
                                       int* info) {
    solvers_internal::solveTriangularSylvesterRecursive(m, n, s, A, lda, B, ldb, C, ldc, work,
                                                        lwork, kSylvesterCrossover, info);
}

void solveTriangularSylvesterRecursive(int m, int n, int s, const cplx* A, int lda, const cplx* B,
                                       int ldb, cplx* C, int ldc, int* info) {
    if (info == nullptr) return;
    std::vector<cplx> work;
    try {
        work.resize(std::max(m, 0) > 0 && n > 0 ? sylvesterRecursiveWorkSize(m, n) : 0);
    } catch (const std::exception&) {
        *info = kOutOfMemory;
        return;
    }
    solveTriangularSylvesterRecursive(m, n, s, A, lda, B, ldb, C, ldc, work.data(), work.size(),
                                      info);
}

}  // namespace numroots
