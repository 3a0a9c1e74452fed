// Per-thread call context of the stand-in host: the work memory a call holds and the console
// text it writes. Each thread has its own, so concurrent calls do not see each other.
#include <algorithm>
#include <string>

#include "standin/internal.hpp"

namespace standin {
namespace {

struct CallContext {
    bool active = false;
    std::vector<void*> blocks;
    bool capturing = false;
    std::string console;
};

thread_local CallContext t_ctx;

}  // namespace

namespace detail {

void raise(const char* message) { throw HostError(message); }

void beginCall() {
    t_ctx.active = true;
    t_ctx.blocks.clear();
}

std::vector<void*> endCall() {
    t_ctx.active = false;
    std::vector<void*> left;
    left.swap(t_ctx.blocks);
    return left;
}

void noteBlock(void* p) {
    if (t_ctx.active) t_ctx.blocks.push_back(p);
}

void forgetBlock(void* p) {
    if (!t_ctx.active) return;
    auto it = std::find(t_ctx.blocks.rbegin(), t_ctx.blocks.rend(), p);
    if (it != t_ctx.blocks.rend()) t_ctx.blocks.erase(std::next(it).base());
}

void beginCapture() {
    t_ctx.capturing = true;
    t_ctx.console.clear();
}

std::string endCapture() {
    t_ctx.capturing = false;
    std::string out;
    out.swap(t_ctx.console);
    return out;
}

bool appendCapture(const char* text, std::size_t length) {
    if (!t_ctx.capturing) return false;
    t_ctx.console.append(text, length);
    return true;
}

}  // namespace detail
}  // namespace standin
