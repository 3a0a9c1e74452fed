// The diagnostic printers' console output, byte for byte, captured through the host.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "schurgate/printers.hpp"
#include "standin/standin.hpp"

namespace {

// Runs body as the body of a plug-in call, so the host captures what it prints.
std::function<void()>* g_body = nullptr;
void trampoline(int, mxArray*[], int, const mxArray*[]) { (*g_body)(); }

std::string printed(std::function<void()> body) {
    g_body = &body;
    standin::CallResult r = standin::call(trampoline, 0, {});
    g_body = nullptr;
    EXPECT_TRUE(r.ok) << r.error;
    return r.console;
}

TEST(Printers, RealVectorAndMatrix) {
    const double x[] = {1, -2.5, 1e-300};
    EXPECT_EQ(printed([&] { printRealVector(3, x, "x"); }),
              "x = \n1.000e+00\n-2.500e+00\n1.000e-300\n");
    EXPECT_EQ(printed([&] { printRealVector(0, x, "empty"); }), "empty = \n");
    const double a[] = {1, 3, 2, 4};  // columns (1, 3) and (2, 4): rows go across
    EXPECT_EQ(printed([&] { printRealMatrix(2, 2, a, "A"); }),
              "A = \n1.000e+00  2.000e+00  \n3.000e+00  4.000e+00  \n");
    EXPECT_EQ(printed([&] { printRealMatrix(0, 2, a, "A"); }), "A = \n");
    EXPECT_EQ(printed([&] { printRealMatrix(3, 0, a, "A"); }), "A = \n\n\n\n");
}

TEST(Printers, ComplexSignRule) {
    // %6.3e pads a NaN to six characters
    const cplx z[] = {{1, -2}, {0.5, 0.0}, {1, -0.0}, {-1, std::nan("")}};
    EXPECT_EQ(printed([&] { printComplexVector(4, z, "z"); }),
              "z = \n"
              "1.000e+00-2.000e+00i  \n"
              "5.000e-01+0.000e+00i  \n"
              "1.000e+00+-0.000e+00i  \n"
              "-1.000e+00+   nani  \n");
    EXPECT_EQ(printed([&] { printComplexVector(0, z, "z"); }), "z = \n");
    // 2x2, columns (z0, z1) and (z2, z3)
    EXPECT_EQ(printed([&] { printComplexMatrix(2, 2, z, "Z"); }),
              "Z = \n"
              "1.000e+00-2.000e+00i  1.000e+00+-0.000e+00i  \n"
              "5.000e-01+0.000e+00i  -1.000e+00+   nani  \n");
    EXPECT_EQ(printed([&] { printComplexMatrix(2, 0, z, "Z"); }), "Z = \n\n\n");
}

}  // namespace
