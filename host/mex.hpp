// The host operations the plug-ins call: array queries and creation, work memory, errors,
// console output (mx, mex), and the utility operations (ut) of host/utility.hpp.
//
// Two hosts provide them. The stand-in host (standin/) implements exactly the declarations
// below, with the 32-bit integer interface of the plug-in format. For GNU Octave the array and
// MEX operations come from Octave's own header, and host/octave_host.cpp supplies the rest.
#pragma once

#include <cstddef>

#include "host/utility.hpp"

#ifdef NR_HOST_OCTAVE
#include <mex.h>
#else

extern "C" {

typedef struct mxArray_tag mxArray;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

// Array queries.
int mxGetM(const mxArray* a);
int mxGetN(const mxArray* a);
double* mxGetPr(const mxArray* a);
double* mxGetPi(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsEmpty(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsSparse(const mxArray* a);
mxClassID mxGetClassID(const mxArray* a);
double mxGetScalar(const mxArray* a);

// Work memory: zero-filled, never null (an allocation that cannot be met ends the call).
void* mxCalloc(std::size_t count, std::size_t size);
void mxFree(void* p);

// Array creation and release.
mxArray* mxCreateDoubleMatrix(int m, int n, mxComplexity complexity);
mxArray* mxCreateNumericMatrix(int m, int n, mxClassID cls, mxComplexity complexity);
mxArray* mxCreateString(const char* text);
void mxDestroyArray(mxArray* a);
void mxFreeImagIfZero(mxArray* a);

// Errors and console.
[[noreturn]] void mexErrMsgTxt(const char* message);
int mexPrintf(const char* format, ...);

// Entry points every plug-in exports.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
const char* mexVersion(void);

}  // extern "C"

#endif  // NR_HOST_OCTAVE

#ifdef NR_HOST_OCTAVE
// Octave's MEX interface has no utility library and no mxFreeImagIfZero; the host layer
// supplies them for this build (the utility operations through host/utility.hpp).
extern "C" {
void mxFreeImagIfZero(mxArray* a);
const char* mexVersion(void);
}
#endif
