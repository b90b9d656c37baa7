// Signals of known shape for the oscillogram tests: a 16-bit or 12-bit channel of any code.
#pragma once

#include <memory>
#include <vector>

#include "DataSignal.h"

namespace torvi::test {

inline std::unique_ptr<DataSignal> MakeGraphSignal(FOURCC code, unsigned rate, const std::vector<short>& samples,
                                                   int bits = 16, double range = 1.0) {
  auto s = std::make_unique<DataSignal>();
  s->InitSamples(rate, static_cast<unsigned>(samples.size()), samples.data());
  if (bits == 12)
    s->SetDescriptor(code, range, nullptr, nullptr, 2047, 4095);
  else
    s->SetDescriptor(code, range, nullptr, nullptr, 0, 32767);
  s->SetAcqDescriptor(0, 0, 1, static_cast<LONG>(samples.size()), static_cast<LONG>(rate), static_cast<short>(bits));
  return s;
}

}  // namespace torvi::test
