// Little-endian encoding of stored integers and floats, independent of the host's byte order.
// Stored records are written and read field by field through these, never by copying structs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace torvi::le {

// The low byte goes first: 0x1234 is stored as 34 12. The caller provides room for the whole
// field; none of these functions checks it.
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Signed values travel as their two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
inline void PutI16(std::uint8_t* p, std::int16_t v) { PutU16(p, static_cast<std::uint16_t>(v)); }
inline void PutI32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }
// The float's bit pattern is stored, not its rounded value: 1.0f is 0x3F800000, stored as 00 00 80
// 3F.
inline void PutF32(std::uint8_t* p, float v) { PutU32(p, std::bit_cast<std::uint32_t>(v)); }

inline std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int16_t GetI16(const std::uint8_t* p) { return static_cast<std::int16_t>(GetU16(p)); }
inline std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
inline float GetF32(const std::uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }

// Arrays of signed 16-bit values (sample data), in one pass.
inline void PutI16Array(std::uint8_t* out, const std::int16_t* values, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    // An empty array may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count) std::memcpy(out, values, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) PutI16(out + 2 * i, values[i]);
  }
}
inline void GetI16Array(std::int16_t* values, const std::uint8_t* in, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    if (count) std::memcpy(values, in, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) values[i] = GetI16(in + 2 * i);
  }
}

// Signed 16-bit values read as stored bytes, put into host order where they lie.
inline void I16ArrayToHost(std::int16_t* values, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < count; ++i) {
      // GetI16 has read both bytes before the assignment overwrites them, so no second buffer is
      // needed. Running this twice on a big-endian host would swap the values back.
      values[i] = GetI16(reinterpret_cast<const std::uint8_t*>(values + i));
    }
  } else {
    (void)values;
    (void)count;
  }
}

// Appends fields to a byte buffer.
class Writer {
 public:
  // Holds a reference, so the vector must outlive the Writer. Fields go after whatever the vector
  // already contains.
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  Writer& U16(std::uint16_t v) { PutU16(Grow(2), v); return *this; }
  Writer& U32(std::uint32_t v) { PutU32(Grow(4), v); return *this; }
  Writer& I16(std::int16_t v) { PutI16(Grow(2), v); return *this; }
  Writer& I32(std::int32_t v) { PutI32(Grow(4), v); return *this; }
  Writer& F32(float v) { PutF32(Grow(4), v); return *this; }
  Writer& Bytes(const void* data, std::size_t n) {
    // The data must not lie inside the output vector itself: growing it may move the storage and
    // leave the source pointer dangling.
    if (n) std::memcpy(Grow(n), data, n);
    return *this;
  }

 private:
  // Returns the start of the n new bytes: with 6 bytes held, Grow(4) makes 10 and points at offset
  // 6. The next Grow may move the storage, so the pointer is used at once and not kept.
  std::uint8_t* Grow(std::size_t n) {
    out_.resize(out_.size() + n);
    return out_.data() + out_.size() - n;
  }
  std::vector<std::uint8_t>& out_;
};

// Takes fields from a byte range; past its end every field reads as 0 and Ok() turns false.
class Reader {
 public:
  // The bytes are not copied and must stay in place while the Reader is in use.
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint16_t U16() { const std::uint8_t* p = Take(2); return p ? GetU16(p) : 0; }
  std::uint32_t U32() { const std::uint8_t* p = Take(4); return p ? GetU32(p) : 0; }
  std::int16_t I16() { const std::uint8_t* p = Take(2); return p ? GetI16(p) : 0; }
  std::int32_t I32() { const std::uint8_t* p = Take(4); return p ? GetI32(p) : 0; }
  float F32() { const std::uint8_t* p = Take(4); return p ? GetF32(p) : 0.0f; }
  void Bytes(void* out, std::size_t n) {
    const std::uint8_t* p = Take(n);
    if (p) {
      std::memcpy(out, p, n);
    } else if (n) {
      // A short read clears the whole output rather than delivering the part that was left.
      std::memset(out, 0, n);
    }
  }
  // Never turns true again after a failure, so a run of fields can be read first and checked once
  // at the end.
  bool Ok() const { return ok_; }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return size_ - pos_; }

 private:
  const std::uint8_t* Take(std::size_t n) {
    // Written as a subtraction because pos_ never exceeds size_, while pos_ + n could wrap around
    // for a huge n.
    if (n > size_ - pos_) {
      ok_ = false;
      // Skipping to the end makes later fields fail too, instead of reading misplaced bytes. With
      // 2 bytes left, a U32 fails, and so does a U16 after it.
      pos_ = size_;
      return nullptr;
    }
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace torvi::le
