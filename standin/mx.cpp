// The stand-in host's array library: the array model, array queries and creation, and the
// zero-filling work-memory allocator with its accounting.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_set>

#include <sys/mman.h>

#include "standin/internal.hpp"

struct mxArray_tag {
    mxClassID cls = mxDOUBLE_CLASS;
    bool sparse = false;
    int m = 0, n = 0;
    std::size_t stored = 0;  // entries held in pr/pi: m*n, or the nonzero count of a sparse
    void* pr = nullptr;
    void* pi = nullptr;
};

namespace {

std::atomic<std::size_t> g_liveArrays{0};
std::atomic<std::size_t> g_outstandingBlocks{0};

// Every block handed out by mxCalloc, so that mxFree can tell a block from a stray pointer and
// the host can release what a failed call left behind.
std::mutex g_blocksMutex;
std::unordered_set<void*> g_blocks;

std::size_t elementSize(mxClassID cls) {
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
        case mxINT8_CLASS:
        case mxUINT8_CLASS:
        case mxLOGICAL_CLASS: return 1;
        default: return 0;
    }
}

// count*size bytes of zeroed memory, or null when the size cannot be represented or met.
void* zeroedBytes(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    std::size_t bytes = count * size;
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

// Array data of this size or more is mapped on demand: its pages cost nothing until written,
// so a huge array of zeros can be handed to a plug-in that refuses it without reading it.
constexpr std::size_t kMappedBytes = std::size_t(1) << 28;

std::size_t dataBytes(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return 0;
    return count * size;
}

// Zeroed array data of count*size bytes, or null when it cannot be had.
void* arrayData(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    const std::size_t bytes = count * size;
    if (bytes < kMappedBytes) return std::calloc(bytes == 0 ? 1 : bytes, 1);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void releaseData(void* p, std::size_t bytes) {
    if (p == nullptr) return;
    if (bytes < kMappedBytes)
        std::free(p);
    else
        munmap(p, bytes);
}

mxArray* newArray(mxClassID cls, bool sparse, int m, int n, std::size_t stored, bool complex) {
    if (m < 0 || n < 0) standin::detail::raise("Array dimensions must be nonnegative.");
    const std::size_t es = elementSize(cls);
    const std::size_t bytes = dataBytes(stored, es);
    void* pr = arrayData(stored, es);
    void* pi = complex ? arrayData(stored, es) : nullptr;
    mxArray* a =
        (pr == nullptr || (complex && pi == nullptr)) ? nullptr : new (std::nothrow) mxArray_tag;
    if (a == nullptr) {
        releaseData(pr, bytes);
        releaseData(pi, bytes);
        standin::detail::raise("Out of memory: the array cannot be created.");
    }
    a->cls = cls;
    a->sparse = sparse;
    a->m = m;
    a->n = n;
    a->stored = stored;
    a->pr = pr;
    a->pi = pi;
    ++g_liveArrays;
    return a;
}

std::size_t fullCount(int m, int n) {
    if (m < 0 || n < 0) standin::detail::raise("Array dimensions must be nonnegative.");
    const std::size_t rows = static_cast<std::size_t>(m), cols = static_cast<std::size_t>(n);
    if (cols != 0 && rows > std::numeric_limits<std::size_t>::max() / cols)
        standin::detail::raise("Out of memory: the array cannot be created.");
    return rows * cols;
}

}  // namespace

extern "C" {

int mxGetM(const mxArray* a) { return a->m; }
int mxGetN(const mxArray* a) { return a->n; }
double* mxGetPr(const mxArray* a) { return static_cast<double*>(a->pr); }
double* mxGetPi(const mxArray* a) { return static_cast<double*>(a->pi); }
bool mxIsComplex(const mxArray* a) { return a->pi != nullptr; }
bool mxIsEmpty(const mxArray* a) { return a->m == 0 || a->n == 0; }
bool mxIsDouble(const mxArray* a) { return a->cls == mxDOUBLE_CLASS; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }
mxClassID mxGetClassID(const mxArray* a) { return a->cls; }

double mxGetScalar(const mxArray* a) {
    if (a->stored == 0 || a->pr == nullptr) return 0.0;
    switch (a->cls) {
        case mxDOUBLE_CLASS: return *static_cast<const double*>(a->pr);
        case mxSINGLE_CLASS: return *static_cast<const float*>(a->pr);
        case mxINT8_CLASS: return *static_cast<const std::int8_t*>(a->pr);
        case mxUINT8_CLASS: return *static_cast<const std::uint8_t*>(a->pr);
        case mxINT16_CLASS: return *static_cast<const std::int16_t*>(a->pr);
        case mxUINT16_CLASS: return *static_cast<const std::uint16_t*>(a->pr);
        case mxINT32_CLASS: return *static_cast<const std::int32_t*>(a->pr);
        case mxUINT32_CLASS: return *static_cast<const std::uint32_t*>(a->pr);
        case mxINT64_CLASS: return static_cast<double>(*static_cast<const std::int64_t*>(a->pr));
        case mxUINT64_CLASS: return static_cast<double>(*static_cast<const std::uint64_t*>(a->pr));
        case mxLOGICAL_CLASS: return *static_cast<const std::uint8_t*>(a->pr) ? 1.0 : 0.0;
        case mxCHAR_CLASS: return *static_cast<const std::uint16_t*>(a->pr);
        default: return 0.0;
    }
}

void* mxCalloc(std::size_t count, std::size_t size) {
    void* p = zeroedBytes(count, size);
    if (p == nullptr) standin::detail::raise("Out of memory: a work-memory request cannot be met.");
    {
        std::lock_guard<std::mutex> lock(g_blocksMutex);
        g_blocks.insert(p);
    }
    ++g_outstandingBlocks;
    standin::detail::noteBlock(p);
    return p;
}

void mxFree(void* p) {
    if (p == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(g_blocksMutex);
        if (g_blocks.erase(p) == 0) return;  // not ours, or already released
    }
    --g_outstandingBlocks;
    standin::detail::forgetBlock(p);
    std::free(p);
}

mxArray* mxCreateDoubleMatrix(int m, int n, mxComplexity complexity) {
    return newArray(mxDOUBLE_CLASS, false, m, n, fullCount(m, n), complexity == mxCOMPLEX);
}

mxArray* mxCreateNumericMatrix(int m, int n, mxClassID cls, mxComplexity complexity) {
    if (elementSize(cls) == 0) standin::detail::raise("mxCreateNumericMatrix: unsupported class.");
    return newArray(cls, false, m, n, fullCount(m, n), complexity == mxCOMPLEX);
}

mxArray* mxCreateString(const char* text) {
    const std::size_t len = std::strlen(text);
    if (len > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        standin::detail::raise("mxCreateString: text too long.");
    mxArray* a = newArray(mxCHAR_CLASS, false, 1, static_cast<int>(len), len, false);
    auto* chars = static_cast<std::uint16_t*>(a->pr);
    for (std::size_t i = 0; i < len; ++i) chars[i] = static_cast<unsigned char>(text[i]);
    return a;
}

void mxDestroyArray(mxArray* a) {
    if (a == nullptr) return;
    const std::size_t bytes = dataBytes(a->stored, elementSize(a->cls));
    releaseData(a->pr, bytes);
    releaseData(a->pi, bytes);
    delete a;
    --g_liveArrays;
}

void mxFreeImagIfZero(mxArray* a) {
    if (a->pi == nullptr) return;
    const std::size_t es = elementSize(a->cls);
    if (a->cls == mxDOUBLE_CLASS) {
        const double* pi = static_cast<const double*>(a->pi);
        for (std::size_t t = 0; t < a->stored; ++t)
            if (pi[t] != 0.0) return;
    } else {
        const unsigned char* bytes = static_cast<const unsigned char*>(a->pi);
        for (std::size_t t = 0; t < a->stored * es; ++t)
            if (bytes[t] != 0) return;
    }
    releaseData(a->pi, a->stored * es);
    a->pi = nullptr;
}

}  // extern "C"

namespace standin {

std::size_t outstandingBlocks() { return g_outstandingBlocks.load(); }
std::size_t liveArrays() { return g_liveArrays.load(); }

namespace detail {

mxArray* createSparse(int m, int n, std::size_t nnz, bool complex) {
    return newArray(mxDOUBLE_CLASS, true, m, n, nnz, complex);
}

void releaseBlocks(const std::vector<void*>& blocks) {
    for (void* p : blocks) mxFree(p);
}

}  // namespace detail
}  // namespace standin
