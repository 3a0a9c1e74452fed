// A plug-in for testing the stand-in host's runner: it hands back a copy of each argument in
// the result slot of the same index (as many as there are slots), so that every literal can
// be sent through a real call and printed back. A first argument '!error', '!leak' or
// '!print' makes it raise a host error, keep a work-memory block, or write to the console
// before echoing the other arguments; '!leak-error' takes two work-memory blocks and then
// raises a host error, which leaves them to the host.
#include <cstring>

#include "host/mex.hpp"

namespace {

std::size_t elementBytes(mxClassID cls) {
    switch (cls) {
        case mxDOUBLE_CLASS:
        case mxINT64_CLASS:
        case mxUINT64_CLASS: return 8;
        case mxSINGLE_CLASS:
        case mxINT32_CLASS:
        case mxUINT32_CLASS: return 4;
        case mxINT16_CLASS:
        case mxUINT16_CLASS:
        case mxCHAR_CLASS: return 2;
        default: return 1;
    }
}

mxArray* copyOf(const mxArray* a) {
    if (mxIsSparse(a)) mexErrMsgTxt("probe: sparse arguments are not echoed");
    const int m = mxGetM(a), n = mxGetN(a);
    mxArray* c = mxCreateNumericMatrix(m, n, mxGetClassID(a), mxIsComplex(a) ? mxCOMPLEX : mxREAL);
    const std::size_t bytes =
        static_cast<std::size_t>(m) * static_cast<std::size_t>(n) * elementBytes(mxGetClassID(a));
    if (bytes > 0) {
        std::memcpy(mxGetPr(c), mxGetPr(a), bytes);
        if (mxIsComplex(a)) std::memcpy(mxGetPi(c), mxGetPi(a), bytes);
    }
    return c;
}

// The char row a as text when it is one of the commands, else null.
const char* command(const mxArray* a) {
    static const char* const names[] = {"!error", "!leak", "!print", "!leak-error"};
    if (mxGetClassID(a) != mxCHAR_CLASS || mxGetM(a) != 1) return nullptr;
    const auto* chars = reinterpret_cast<const unsigned short*>(mxGetPr(a));
    for (const char* name : names) {
        const int len = static_cast<int>(std::strlen(name));
        if (mxGetN(a) != len) continue;
        int j = 0;
        while (j < len && chars[j] == static_cast<unsigned char>(name[j])) ++j;
        if (j == len) return name;
    }
    return nullptr;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    int first = 0;
    if (nrhs > 0) {
        if (const char* cmd = command(prhs[0])) {
            first = 1;
            if (std::strcmp(cmd, "!error") == 0) mexErrMsgTxt("probe: error requested");
            if (std::strcmp(cmd, "!leak") == 0) mxCalloc(1, 8);
            if (std::strcmp(cmd, "!print") == 0) mexPrintf("probe: %d argument(s)\n", nrhs - 1);
            if (std::strcmp(cmd, "!leak-error") == 0) {
                mxCalloc(1, 8);
                mxCalloc(16, 8);
                mexErrMsgTxt("probe: error with work memory held");
            }
        }
    }
    const int slots = nlhs > 1 ? nlhs : 1;
    for (int k = first; k < nrhs && k - first < slots; ++k) plhs[k - first] = copyOf(prhs[k]);
}

extern "C" const char* mexVersion(void) { return "probe"; }
