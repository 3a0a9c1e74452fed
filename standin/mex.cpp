// The stand-in host's MEX library: errors, console output, and calling a plug-in.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "standin/internal.hpp"

extern "C" {

void mexErrMsgTxt(const char* message) { standin::detail::raise(message); }

int mexPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return length;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    if (!standin::detail::appendCapture(text.data(), static_cast<std::size_t>(length)))
        std::fwrite(text.data(), 1, static_cast<std::size_t>(length), stdout);
    return length;
}

}  // extern "C"

namespace standin {
namespace {

// The host libraries a plug-in records as needed live beside this library. Loading them from
// here first means a plug-in finds them by name wherever the host is installed.
void preloadHostLibraries() {
    static const bool done = [] {
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&preloadHostLibraries), &self) == 0 ||
            self.dli_fname == nullptr)
            return true;
        std::string dir(self.dli_fname);
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        for (const char* lib :
             {"libmx.so", "libmex.so", "libut.so", "libmat.so", "libhostlapack.so"})
            dlopen((dir + lib).c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the process
        return true;
    }();
    (void)done;
}

}  // namespace

Plugin::Plugin(const std::string& path) {
    preloadHostLibraries();
    // A bare file name names a plug-in in the current folder, as in the host; dlopen alone
    // would look for it along the library search path instead.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(std::string("cannot load: ") + dlerror());
    function_ = reinterpret_cast<MexFunction>(dlsym(handle_, "mexFunction"));
    version_ = reinterpret_cast<MexVersion>(dlsym(handle_, "mexVersion"));
    if (function_ == nullptr || version_ == nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
        throw std::runtime_error(path + " does not export mexFunction and mexVersion");
    }
}

Plugin::~Plugin() {
    if (handle_ != nullptr) dlclose(handle_);
}

CallResult::~CallResult() {
    for (mxArray* a : outputs) mxDestroyArray(a);
}

CallResult::CallResult(CallResult&& o) noexcept
    : ok(o.ok),
      error(std::move(o.error)),
      console(std::move(o.console)),
      outputs(std::move(o.outputs)),
      leakedBlocks(o.leakedBlocks),
      releasedBlocks(o.releasedBlocks) {
    o.outputs.clear();
}

CallResult call(MexFunction fn, int nlhs, const std::vector<const mxArray*>& args) {
    CallResult r;
    r.outputs.assign(static_cast<std::size_t>(nlhs > 1 ? nlhs : 1), nullptr);
    std::vector<const mxArray*> argv(args);
    detail::beginCapture();
    detail::beginCall();
    try {
        fn(nlhs, r.outputs.data(), static_cast<int>(argv.size()), argv.data());
        r.ok = true;
    } catch (const HostError& e) {
        r.error = e.what();
    }
    std::vector<void*> left = detail::endCall();
    r.console = detail::endCapture();
    // The host takes back whatever work memory a call still holds. After an error that is
    // the normal end of the blocks the plug-in could not free; after success it is a leak.
    (r.ok ? r.leakedBlocks : r.releasedBlocks) = left.size();
    detail::releaseBlocks(left);
    if (!r.ok) {
        // A failed call's results never reach the caller.
        for (mxArray*& a : r.outputs) {
            mxDestroyArray(a);
            a = nullptr;
        }
    }
    return r;
}

}  // namespace standin
