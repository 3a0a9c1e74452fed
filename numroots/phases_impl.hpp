// Pieces shared by the two computing phases of numroots.
#pragma once

#include <cmath>
#include <type_traits>

#include "host/mex.hpp"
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
