// The triangular Sylvester-type solver and the Hermitian congruence:
//   A*X*B^H + s*X = C           A (m x m) and B (n x n) upper triangular, s an integer
//   R = X^H*Hh*X  (flag "C")    Hh the Hermitian matrix given by the upper triangle of H
//   R = X*Hh*X^H  (any other flag, "c" and "N" included)
// The program checks each result against the product formed directly and exits 1 when one
// does not agree.
#include <cstdlib>
#include <vector>

#include "example_util.hpp"
#include "numroots/kernels.hpp"

int main() {
    using C = std::complex<double>;
    bool ok = true;

    {  // Sylvester-type equation, m = 3, n = 2, s = 2.
        const int m = 3, n = 2, s = 2;
        Matrix A(m, m), B(n, n), Crhs(m, n);
        for (int j = 0; j < m; ++j)
            for (int i = 0; i <= j; ++i) A(i, j) = i == j ? C(1.0 + j, 0.5) : C(0.2, -0.1 * j);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i) B(i, j) = i == j ? C(-1.5 + j, 1.0) : C(0.4, 0.3);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) Crhs(i, j) = C(i - j, 1.0 + 0.5 * i);

        Matrix X = Crhs;  // overwritten by the solution
        std::vector<numroots::cplx> work(numroots::sylvesterWorkSize(m, n));
        int info = -1;
        numroots::solveTriangularSylvester(m, n, s, A.ptr(), B.ptr(), X.ptr(), work.data(), &info);
        const Matrix lhs = A * X * adjoint(B) + scaled(s, X);
        const double res =
            norm(lhs - Crhs) / (norm(A) * norm(B) * norm(X) + s * norm(X) + norm(Crhs));
        ok &= report("sylvester:   A*X*B^H + s*X = C", info, res);
    }

    {  // Hermitian congruence, m = 2, n = 3, with both flags.
        const int m = 2, n = 3;
        Matrix Hfull(n, n);  // the Hermitian matrix itself, for the check
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i) {
                Hfull(i, j) = i == j ? C(2.0 + j, 0.0) : C(0.5 * (i + 1), -0.25 * j);
                Hfull(j, i) = std::conj(Hfull(i, j));
            }
        std::vector<numroots::cplx> work(numroots::congruenceWorkSize(m, n));

        Matrix Xc(n, m);  // flag "C": X is n x m
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) Xc(i, j) = C(1.0 + i * j, i - j);
        Matrix H = Hfull, R(m, m);  // the kernel halves H's diagonal: pass a copy
        numroots::hermitianCongruence("C", m, n, Xc.ptr(), H.ptr(), R.ptr(), work.data());
        const Matrix Rc = adjoint(Xc) * Hfull * Xc;
        ok &= report("congruence:  R = X^H*H*X  (flag \"C\")", 0,
                     norm(R - Rc) / (norm(Xc) * norm(Xc) * norm(Hfull)));

        const Matrix Xn = adjoint(Xc);  // any other flag: X is m x n
        H = Hfull;
        numroots::hermitianCongruence("N", m, n, Xn.data.data(), H.ptr(), R.ptr(), work.data());
        const Matrix Rn = Xn * Hfull * adjoint(Xn);
        ok &= report("congruence:  R = X*H*X^H  (flag \"N\")", 0,
                     norm(R - Rn) / (norm(Xn) * norm(Xn) * norm(Hfull)));
    }

    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
