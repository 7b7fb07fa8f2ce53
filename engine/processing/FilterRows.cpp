#include "engine/processing/FilterRows.h"

namespace varnelo {

void AddTap16(std::uint16_t* sums, const std::uint8_t* source, std::size_t count, std::uint16_t weight) {
    for (std::size_t i = 0; i < count; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + weight * source[i]);
}

void AddTap32(std::int32_t* sums, const std::uint8_t* source, std::size_t count, std::int32_t weight) {
    for (std::size_t i = 0; i < count; ++i) sums[i] += weight * source[i];
}

void Lookup16(std::uint8_t* out, const std::uint16_t* sums, std::size_t count, const std::uint8_t* table) {
    for (std::size_t i = 0; i < count; ++i) out[i] = table[sums[i]];
}

void Lookup32(std::uint8_t* out, const std::int32_t* sums, std::size_t count, const std::uint8_t* table) {
    for (std::size_t i = 0; i < count; ++i) out[i] = table[sums[i]];
}

}  // namespace varnelo
