// What the fuzz targets share: each target is one function taking bytes
// (LLVMFuzzerTestOneInput), built with libFuzzer or with the replay main (FuzzReplay.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The entry point every target defines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace torvi::fuzz {

// A private TORVI_HOME for the whole process, made on the first call and removed at exit, so a
// target that reaches the suite's folders, messages or registry touches nothing real.
const std::string& FuzzHome();

// A folder for the files a target writes and reads back: in memory (tmpfs) when the machine has
// one, where the sync to the disk that every save makes costs nothing, so that a target's time
// goes to exploring; FuzzHome otherwise. Removed at exit.
const std::string& ScratchFolder();

// Writes the bytes to the one input file of the process (in FuzzHome) and answers its path,
// for readers that take a path.
const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size, std::string_view extension = "");

// Reads bytes off the front of an input, giving zeros once it runs out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t U8() { return position_ < size_ ? data_[position_++] : 0; }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(U8()) << (8 * i);
    return v;
  }
  bool Empty() const { return position_ >= size_; }
  // The rest of the input.
  std::string_view Rest() {
    const std::string_view rest(reinterpret_cast<const char*>(data_) + position_, size_ - position_);
    position_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace torvi::fuzz
