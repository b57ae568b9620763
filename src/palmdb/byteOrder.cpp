/*
 * Reads and writes 16- and 32-bit numbers at byte pointers in big- or little-endian order, and
 * reverses small fields in place. The 32-bit forms are built from two 16-bit halves, so each
 * pointer must give access to at least two or four bytes.
 */
#include "palmdb/byteOrder.h"

#include <algorithm>

void swapBytes(unsigned char* field, std::size_t size) {
  if (size >= 2 && size <= 4) std::reverse(field, field + size);
}

// {0x12, 0x34} gives 0x1234; getLittle16 reads the same bytes as 0x3412.
std::uint16_t getBig16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::uint32_t getBig32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void putBig16(unsigned char* bytes, std::uint16_t value) {
  bytes[0] = static_cast<unsigned char>(value >> 8);
  bytes[1] = static_cast<unsigned char>(value);
}

void putBig32(unsigned char* bytes, std::uint32_t value) {
  putBig16(bytes, static_cast<std::uint16_t>(value >> 16));
  putBig16(bytes + 2, static_cast<std::uint16_t>(value));
}

std::uint16_t getLittle16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

std::uint32_t getLittle32(const unsigned char* bytes) {
  return std::uint32_t{getLittle16(bytes + 2)} << 16 | getLittle16(bytes);
}

void putLittle16(unsigned char* bytes, std::uint16_t value) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}

void putLittle32(unsigned char* bytes, std::uint32_t value) {
  putLittle16(bytes, static_cast<std::uint16_t>(value));
  putLittle16(bytes + 2, static_cast<std::uint16_t>(value >> 16));
}
