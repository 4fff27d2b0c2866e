#pragma once
// Fuzz inputs for the picture loaders, without binary seed files: an input is
// either the file itself (high bit of the first byte set) or a choice among
// valid pictures made at start-up followed by patches of three bytes (offset
// high, offset low, value; offset 0xFFFF cuts the file to value/256 of its size).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestravo::fuzz {

// With headerBytes > 0, patches whose offset high byte is odd land in the first
// headerBytes bytes, where the loaders' header checks are.
inline std::vector<uint8_t> PictureFromInput(const uint8_t* data, size_t size,
                                             const std::vector<std::vector<uint8_t>>& bases, size_t headerBytes = 0) {
  if (size > 0 && (data[0] & 0x80)) return {data + 1, data + size};
  std::vector<uint8_t> bytes = bases[size > 0 ? data[0] % bases.size() : 0];
  for (size_t i = 1; i + 3 <= size && !bytes.empty(); i += 3) {
    size_t offset = static_cast<size_t>(data[i]) << 8 | data[i + 1];
    if (offset == 0xFFFF) {
      bytes.resize(bytes.size() * data[i + 2] / 256);
      continue;
    }
    if (headerBytes > 0 && (data[i] & 1)) offset %= headerBytes;
    bytes[offset % bytes.size()] = data[i + 2];
  }
  return bytes;
}

}  // namespace kestravo::fuzz
