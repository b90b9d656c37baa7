#include "DspTrnsform.h"

#include <algorithm>

#include "DebugAssert.h"

void ResampleFloatArray(const float* source, int sourceCount, float* destination,
                        int destinationCount) {
  ASSERT(source != nullptr && destination != nullptr);
  ASSERT(sourceCount >= 2 && destinationCount >= 2);
  if (source == nullptr || destination == nullptr || sourceCount < 2 || destinationCount < 2) {
    return;
  }
  const int lastSource = sourceCount - 1;
  const int lastDestination = destinationCount - 1;
  // The ratio is a 32-bit float on purpose: the positions of the source values along the
  // destination follow from it.
  const float ratio = static_cast<float>(lastDestination) / static_cast<float>(lastSource);

  if (ratio == 1.0f) {
    std::copy(source, source + sourceCount, destination);
    return;
  }

  if (ratio > 1.0f) {
    destination[0] = source[0];
    int i = 1;
    float slope = 0.0f;
    float offset = source[0];
    for (int j = 0; j < lastSource; ++j) {
      slope = (source[j + 1] - source[j]) / ratio;
      offset = source[j] - slope * (ratio * static_cast<float>(j));
      const float next = ratio * static_cast<float>(j + 1);
      for (; i < lastDestination && static_cast<float>(i) < next; ++i) {
        destination[i] = static_cast<float>(i) * slope + offset;
      }
    }
    // With very long destinations the float positions can fall a little short of the end; the
    // last interval's line then covers what is left, so no value stays unwritten.
    for (; i < lastDestination; ++i) {
      destination[i] = static_cast<float>(i) * slope + offset;
    }
  } else {
    for (int i = 0; i < lastDestination; ++i) {
      const float c = static_cast<float>(i) / ratio;
      const int k = std::min(static_cast<int>(c), lastSource - 1);
      destination[i] = source[k] + (source[k + 1] - source[k]) * (c - static_cast<float>(k));
    }
  }
  destination[lastDestination] = source[lastSource];
}

namespace {

// Shared by the float and 16-bit forms: the stored type decides only how a result is kept
// (the conversion to short truncates toward zero).
template <typename T>
void FillParabolic(int start, int end, T* values) {
  ASSERT(values != nullptr);
  if (values == nullptr || end - start <= 1) {
    return;
  }
  const float vs = static_cast<float>(values[start]);
  const float ve = static_cast<float>(values[end]);
  const float d = ve - vs;
  const float mid = static_cast<float>(start) + static_cast<float>(end - start) / 2.0f;
  const float n = static_cast<float>(end - start);
  const float a1 = d / (n * (mid - static_cast<float>(start)));
  const float a2 = -d / ((mid - static_cast<float>(end)) * static_cast<float>(start - end));
  const int lastRising = static_cast<int>(mid);
  int i = start;
  for (; i <= lastRising; ++i) {
    const float di = static_cast<float>(i - start);
    values[i] = static_cast<T>(vs + di * (di * a1));
  }
  for (; i <= end; ++i) {
    const float di = static_cast<float>(i - end);
    values[i] = static_cast<T>(ve + di * (di * a2));
  }
}

}  // namespace

void FillParabolicFloat(int start, int end, float* values) { FillParabolic(start, end, values); }

void FillParabolicShort(int start, int end, short* values) { FillParabolic(start, end, values); }

void FillLinearShort(unsigned start, unsigned end, short* values) {
  ASSERT(values != nullptr);
  if (values == nullptr || end - start < 2) {
    return;
  }
  const float first = static_cast<float>(values[start]);
  const float slope =
      (static_cast<float>(values[end]) - first) / static_cast<float>(end - start);
  for (unsigned i = start + 1; i < end; ++i) {
    values[i] = static_cast<short>(first + static_cast<float>(i - start) * slope);
  }
}

void FillHoldShort(unsigned start, unsigned end, short* values) {
  ASSERT(values != nullptr);
  if (values == nullptr || end - start < 2) {
    return;
  }
  for (unsigned i = start + 1; i < end; ++i) {
    values[i] = values[start];
  }
}
