// What the stand-in host's libraries share among themselves.
#pragma once

#include <cstddef>
#include <vector>

#include "standin/standin.hpp"

namespace standin::detail {

// Throws HostError: unwinds to the caller of call(), or to whoever called the host.
[[noreturn]] void raise(const char* message);

// Accounting of the work memory of the call running on this thread.
void beginCall();
std::vector<void*> endCall();  // the blocks still outstanding; the call context ends
void noteBlock(void* p);
void forgetBlock(void* p);

// Console capture for the call running on this thread.
void beginCapture();
std::string endCapture();
bool appendCapture(const char* text, std::size_t length);  // false when not capturing

mxArray* createSparse(int m, int n, std::size_t nnz, bool complex);
void releaseBlocks(const std::vector<void*>& blocks);

}  // namespace standin::detail
