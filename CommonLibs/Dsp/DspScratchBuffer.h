// Working memory that a computation keeps from one call to the next, for values it writes before
// it reads them.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace torvi::dsp {

// It only grows: a buffer already large enough is handed out again as it is, and one that must
// grow is replaced by a larger one, neither cleared nor filled with the old values (clearing a
// run's worth of samples, and the copy a std::vector makes as it grows, cost as much as the pass
// that then writes them). What a caller gets is whatever an earlier use left there, or nothing
// written at all: every value must be written before it is read.
template <class T>
class ScratchBuffer {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

 public:
  T* Grow(std::size_t count) {
    if (size_ < count) {
      // The old memory goes back first, so that the two are never held at once (and a failed
      // allocation leaves an empty buffer, not a size it does not have).
      values_.reset();
      size_ = 0;
      values_.reset(new T[count]);
      size_ = count;
    }
    return values_.get();
  }
  T* data() const { return values_.get(); }

 private:
  std::unique_ptr<T[]> values_;
  std::size_t size_ = 0;
};

}  // namespace torvi::dsp
