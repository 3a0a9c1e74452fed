// The version entry point that every plug-in exports.
#include "host/mex.hpp"

extern "C" const char* mexVersion(void) { return "MATLAB R14 native"; }
