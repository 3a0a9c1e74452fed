// Pieces shared by the two computing phases of numroots.
#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "host/utility.hpp"
#include "numroots/reduction.hpp"

// True on the complex path.
template <class T>
inline constexpr bool kIsComplexPath = std::is_same_v<T, cplx>;

// Magnitude of an entry: fabs on the real path, utPythag(re, im) on the complex path.
template <class T>
double magnitude(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return utPythag(x.real(), x.imag());
    else
        return std::fabs(x);
}

// Every entry of the m x n block at a (leading dimension lda) is finite, in both parts on the
// complex path.
template <class T>
bool isFiniteBlock(int m, int n, const T* a, int lda) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            const T& x = a[i + static_cast<std::ptrdiff_t>(j) * lda];
            if constexpr (kIsComplexPath<T>) {
                if (!std::isfinite(x.real()) || !std::isfinite(x.imag())) return false;
            } else {
                if (!std::isfinite(x)) return false;
            }
        }
    return true;
}
