// The further host library: it brings LAPACK and BLAS into every plug-in's scope (through its
// own dependencies) and replaces LAPACK's error handler, so that an illegal argument, which
// the plug-ins never pass, ends the call with a host error instead of stopping the process.
#include <cstdio>
#include <cstring>

#include "host/mex.hpp"
#include "standin/standin.hpp"

#ifndef NR_LAPACK_DESCRIPTION
#define NR_LAPACK_DESCRIPTION "system LAPACK and BLAS"
#endif

extern "C" void xerbla_(const char* name, const int* info, std::size_t length) {
    char routine[32];
    std::size_t n = length < sizeof routine - 1 ? length : sizeof routine - 1;
    std::memcpy(routine, name, n);
    while (n > 0 && routine[n - 1] == ' ') --n;
    routine[n] = '\0';
    char message[96];
    std::snprintf(message, sizeof message, "LAPACK routine %s: illegal value of argument %d",
                  routine, *info);
    mexErrMsgTxt(message);
}

namespace standin {
const char* lapackDescription() { return NR_LAPACK_DESCRIPTION; }
}  // namespace standin
