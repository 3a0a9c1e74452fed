// The stand-in host's own interface, beside the host operations of host/mex.hpp: loading a
// plug-in, calling it the way the host does, and the accounting that tests rely on.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/mex.hpp"

namespace standin {

// Owns a host array: destroys it with mxDestroyArray unless released.
struct ArrayDeleter {
    void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// What mexErrMsgTxt throws: it unwinds out of the plug-in to the caller of call().
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

using MexFunction = void (*)(int, mxArray*[], int, const mxArray*[]);
using MexVersion = const char* (*)();

// A loaded plug-in file. Loading checks that it exports mexFunction and mexVersion.
class Plugin {
public:
    explicit Plugin(const std::string& path);  // throws std::runtime_error when it cannot
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    MexFunction function() const { return function_; }
    const char* version() const { return version_(); }

private:
    void* handle_ = nullptr;
    MexFunction function_ = nullptr;
    MexVersion version_ = nullptr;
};

struct CallResult {
    bool ok = false;
    std::string error;               // the host error's message when !ok
    std::string console;             // everything mexPrintf wrote during the call
    std::vector<mxArray*> outputs;   // the result slots (max(nlhs, 1)); null where unfilled
    std::size_t leakedBlocks = 0;    // work memory a successful call left outstanding
    std::size_t releasedBlocks = 0;  // work memory a failed call held, freed by the host
    ~CallResult();                   // destroys the outputs
    CallResult() = default;
    CallResult(CallResult&&) noexcept;
    CallResult& operator=(CallResult&&) = delete;
    CallResult(const CallResult&) = delete;
};

// Calls fn once the way the host does: nlhs, max(nlhs, 1) result slots preset to null, the
// arguments. Console output is captured, a host error is caught and reported, and work memory
// still outstanding afterwards is released and counted (as leaked only when the call succeeded).
CallResult call(MexFunction fn, int nlhs, const std::vector<const mxArray*>& args);

// Work-memory blocks from mxCalloc not yet released, over all threads.
std::size_t outstandingBlocks();
// Host arrays created and not yet destroyed, over all threads.
std::size_t liveArrays();

// The LAPACK/BLAS the further host library was built against (a short description).
const char* lapackDescription();

}  // namespace standin
