// Buffers of exactly the requested size whose last byte sits just before an inaccessible page,
// so that an overrun faults at once, whoever makes it (our code or an uninstrumented LAPACK/
// BLAS). The slack before the data is filled with a pattern that is checked afterwards, and is
// poisoned for AddressSanitizer where it is active.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NR_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NR_FUZZ_ASAN 1
#endif
#ifdef NR_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fuzz {

template <class T>
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t count) : count_(count) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = count * sizeof(T);
        dataPages_ = (bytes + page - 1) / page * page;
        total_ = dataPages_ + page;
        void* base =
            mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            std::perror("mmap");
            std::abort();
        }
        base_ = static_cast<unsigned char*>(base);
        if (mprotect(base_ + dataPages_, page, PROT_NONE) != 0) {
            std::perror("mprotect");
            std::abort();
        }
        slack_ = dataPages_ - bytes;
        std::memset(base_, kPattern, slack_);
#ifdef NR_FUZZ_ASAN
        ASAN_POISON_MEMORY_REGION(base_, slack_);
#endif
        data_ = reinterpret_cast<T*>(base_ + slack_);
    }
    ~GuardedBuffer() {
#ifdef NR_FUZZ_ASAN
        ASAN_UNPOISON_MEMORY_REGION(base_, slack_);
#endif
        munmap(base_, total_);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t k) { return data_[k]; }
    const T& operator[](std::size_t k) const { return data_[k]; }

    // Nothing was written in front of the data.
    bool frontIntact() const {
#ifdef NR_FUZZ_ASAN
        ASAN_UNPOISON_MEMORY_REGION(base_, slack_);
#endif
        bool intact = true;
        for (std::size_t k = 0; k < slack_; ++k)
            if (base_[k] != kPattern) intact = false;
#ifdef NR_FUZZ_ASAN
        ASAN_POISON_MEMORY_REGION(base_, slack_);
#endif
        return intact;
    }

private:
    static constexpr unsigned char kPattern = 0xA5;
    std::size_t count_;
    std::size_t dataPages_ = 0, total_ = 0, slack_ = 0;
    unsigned char* base_ = nullptr;
    T* data_ = nullptr;
};

}  // namespace fuzz
