#pragma once
// The inner loops of the convolution filter over a run of interleaved channel bytes.
// Each is a plain loop; where the processor has wider vectors, a build of the same loop
// for them is chosen at run time, with the same results to the byte.

#include <cstddef>
#include <cstdint>

namespace varnelo {

// sums[i] += weight × source[i], modulo 65536.
void AddTap16(std::uint16_t* sums, const std::uint8_t* source, std::size_t count, std::uint16_t weight);
// sums[i] += weight × source[i]; the caller keeps every partial sum within 32 bits.
void AddTap32(std::int32_t* sums, const std::uint8_t* source, std::size_t count, std::int32_t weight);
// out[i] = table[sums[i]].
void Lookup16(std::uint8_t* out, const std::uint16_t* sums, std::size_t count, const std::uint8_t* table);
void Lookup32(std::uint8_t* out, const std::int32_t* sums, std::size_t count, const std::uint8_t* table);

}  // namespace varnelo
