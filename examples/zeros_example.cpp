// The zeros and the gain of single-input single-output systems (A, b, c, d), real and complex,
// through numroots::systemZeros: the allocating form, and the form that takes a workspace of
// systemZerosWorkSize(n) entries. The program compares them with the zeros known by
// construction and exits 1 when one is off.
#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numroots/zeros.hpp"

namespace {

using C = std::complex<double>;

// Every expected zero matched by one computed zero within tol (relative to max(1, |zero|)).
bool sameZeros(std::vector<C> got, std::vector<C> want, double tol) {
    if (got.size() != want.size()) return false;
    for (const C& w : want) {
        auto best = std::min_element(got.begin(), got.end(), [&](const C& x, const C& y) {
            return std::abs(x - w) < std::abs(y - w);
        });
        if (std::abs(*best - w) > tol * std::max(1.0, std::abs(w))) return false;
        got.erase(best);
    }
    return true;
}

bool report(const char* what, bool ok, const std::vector<C>& z, C gain) {
    std::printf("%-44s %s  gain %.15g%+.15gi, zeros:", what, ok ? "ok  " : "FAIL", gain.real(),
                gain.imag());
    for (const C& v : z) std::printf(" %.15g%+.15gi", v.real(), v.imag());
    std::printf("\n");
    return ok;
}

}  // namespace

int main() {
    bool ok = true;

    {  // G(s) = (2s + 3)/((s + 1)(s + 2)): A = diag(-1, -2), b = (1, 1), c = (1, 1), d = 0.
        const int n = 2;
        const double A[n * n] = {-1, 0, 0, -2};  // column-major, lda = 2
        const double b[n] = {1, 1}, c[n] = {1, 1};
        std::vector<C> z(n);
        int nz = -1, info = -1;
        C gain;
        numroots::systemZeros(n, A, n, b, 1, c, 1, 0.0, 1e-8, z.data(), &nz, &gain, &info);
        z.resize(nz < 0 ? 0 : nz);
        ok &= report("real, allocating form",
                     info == 0 && gain == C(2.0) && sameZeros(z, {-1.5}, 1e-14), z, gain);
    }

    {  // A complex system in observer form, given with its workspace: det(sI - A) =
       // (s - p1)(s - p2) = s^2 - a1*s - a0 with A = [[0, a0], [1, a1]], c = (0, 1), and
       // c*(sI - A)^-1*b = (b1*s + b0)/(s^2 - a1*s - a0). With d = k, b1 = k*(a1 - (z1 + z2))
       // and b0 = k*(z1*z2 + a0), P(s) = k*(s - z1)*(s - z2): zeros z1, z2, gain k.
        const int n = 2;
        const C z1(0, 1), z2(-2, 0.5), k(3, -1);
        const C p1(-1, 0.25), p2(-3, -1);
        const C a1 = p1 + p2, a0 = -p1 * p2;
        const C A[n * n] = {0.0, 1.0, a0, a1};  // column-major, lda = 2
        const C b[n] = {k * (z1 * z2 + a0), k * (a1 - (z1 + z2))};
        const C c[n] = {0.0, 1.0};
        std::vector<C> work(numroots::systemZerosWorkSize(n));
        std::vector<C> z(n);
        int nz = -1, info = -1;
        C gain;
        numroots::systemZeros(n, A, n, b, 1, c, 1, k, 1e-8, z.data(), &nz, &gain, work.data(),
                              work.size(), &info);
        z.resize(nz < 0 ? 0 : nz);
        ok &= report("complex, workspace form",
                     info == 0 && std::abs(gain - k) < 1e-14 && sameZeros(z, {z1, z2}, 1e-13), z,
                     gain);
    }

    {  // A negligible feedthrough: d = 1e-20 against c*b = 1 deflates one state, so
       // G(s) = 1/(s + 1) + 1e-20 has no finite zero at tol = 1e-8 and the gain 1.
        const double A = -1, b = 1, c = 1;
        C z[1];
        int nz = -1, info = -1;
        C gain;
        numroots::systemZeros(1, &A, 1, &b, 1, &c, 1, 1e-20, 1e-8, z, &nz, &gain, &info);
        ok &= report("negligible feedthrough", info == 0 && nz == 0 && gain == C(1.0), {}, gain);
    }

    {  // Statuses: a bad leading dimension (argument 3) and a NaN entry.
        const double A[4] = {-1, 0, 0, -2}, b[2] = {1, 1}, c[2] = {1, std::nan("")};
        C z[2], gain;
        int nz = 0, bad = 0, nan = 0;
        numroots::systemZeros(2, A, 1, b, 1, c, 1, 0.0, 1e-8, z, &nz, &gain, &bad);
        numroots::systemZeros(2, A, 2, b, 1, c, 1, 0.0, 1e-8, z, &nz, &gain, &nan);
        ok &= report("statuses -3 and kZerosNotFinite",
                     bad == -3 && nan == numroots::kZerosNotFinite, {}, gain);
    }

    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
