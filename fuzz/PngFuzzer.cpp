#include <zlib.h>

#include "engine/formats/Png.h"
#include "fuzz/FuzzReader.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Mutates as usual, then gives every whole chunk its right checksum again, so that the
// library reads on past the checksum instead of refusing almost every mutation there.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    std::size_t at = 8;  // after the signature
    while (at + 12 <= size) {
        std::uint32_t length = std::uint32_t{data[at]} << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        if (length > size - at - 12) break;
        uLong crc = crc32(0L, data + at + 4, static_cast<uInt>(length + 4));
        std::uint8_t* out = data + at + 8 + length;
        out[0] = static_cast<std::uint8_t>(crc >> 24);
        out[1] = static_cast<std::uint8_t>(crc >> 16);
        out[2] = static_cast<std::uint8_t>(crc >> 8);
        out[3] = static_cast<std::uint8_t>(crc);
        at += 12 + length;
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static varnelo::TPNGFileFormatReader reader;
    return varnelo::FuzzReader(reader, data, size);
}
