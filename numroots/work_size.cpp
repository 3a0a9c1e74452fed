// Size of the numroots work array.
#include <algorithm>

#include "host/utility.hpp"
#include "numroots/reduction.hpp"

namespace {
// Orders above this share the second term's size.
constexpr int kWorkOrderCap = 50;
}  // namespace

int workSize(int n) {
    const int k = std::min(n, kWorkOrderCap);
    return 15 * n + utImax(32 * n, (k + 2) * k) + 1 + blockedDeflationWork(n);
}
