#pragma once
// Zeroed memory for the pixels of a picture. Large blocks come straight from the system,
// aligned to 2 MiB and marked for huge pages where the system offers them: the first write of
// a fresh picture then faults once per 2 MiB rather than once per 4 kB, which makes copying a
// photograph into a new picture several times faster. Pages stay untouched until written, so
// a large zeroed picture costs only what is written. Small blocks, and every block in builds
// that check memory accesses, come from calloc.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace varnelo {

struct FreePixelMemory {
    std::size_t mapped = 0;  // bytes mapped from the system; 0: from calloc
    void operator()(std::uint8_t* p) const;
};

using TPixelMemory = std::unique_ptr<std::uint8_t[], FreePixelMemory>;

// size zeroed bytes, or an empty pointer when the memory is not to be had.
TPixelMemory AllocatePixelMemory(std::size_t size);

}  // namespace varnelo
