#include "engine/core/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARNELO_CHECKED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VARNELO_CHECKED_MEMORY 1
#endif
#endif

namespace varnelo {

// The sanitizer builds take every picture from calloc, whose bounds they watch.
#ifndef VARNELO_CHECKED_MEMORY
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// Below this the rounding to whole pages and the system calls are not worth it.
constexpr std::size_t LeastMapped = 2 * HugePage;

std::size_t RoundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace
#endif

void FreePixelMemory::operator()(std::uint8_t* p) const {
    if (mapped > 0)
        munmap(p, mapped);
    else
        std::free(p);
}

TPixelMemory AllocatePixelMemory(std::size_t size) {
#ifndef VARNELO_CHECKED_MEMORY
    if (size >= LeastMapped) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t length = RoundUp(size, page);
        // Mapped with a huge page of slack, of which the unaligned ends are given back.
        if (length <= SIZE_MAX - HugePage) {
            void* mapping = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping != MAP_FAILED) {
                auto* base = static_cast<std::uint8_t*>(mapping);
                const std::size_t offset = RoundUp(reinterpret_cast<std::uintptr_t>(base), HugePage) - reinterpret_cast<std::uintptr_t>(base);
                if (offset > 0) munmap(base, offset);
                if (HugePage - offset > 0) munmap(base + offset + length, HugePage - offset);
                std::uint8_t* start = base + offset;
#ifdef MADV_HUGEPAGE
                madvise(start, length, MADV_HUGEPAGE);  // only advice: without huge pages the block still serves
#endif
                return TPixelMemory(start, FreePixelMemory{length});
            }
        }
    }
#endif
    return TPixelMemory(static_cast<std::uint8_t*>(std::calloc(size, 1)));
}

}  // namespace varnelo
