// Little-endian numbers as the store's files hold them (table headers, index pages, settings
// files), read and written byte by byte so the files are the same on any host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvo::store {

template <typename T>
T getLe(const unsigned char* p) {
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return v;
}

template <typename T>
void putLe(unsigned char* p, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
}

inline std::uint16_t getLe16(const unsigned char* p) { return getLe<std::uint16_t>(p); }
inline std::uint32_t getLe32(const unsigned char* p) { return getLe<std::uint32_t>(p); }
inline void putLe16(unsigned char* p, std::uint16_t v) { putLe<std::uint16_t>(p, v); }
inline void putLe32(unsigned char* p, std::uint32_t v) { putLe<std::uint32_t>(p, v); }

}  // namespace talvo::store
