#include "DspCompress.h"

namespace {
short RoundedSample(float y) {
  // +0.5 then truncation toward zero on both signs, as the detector's thresholds were tuned with.
  const float r = y + 0.5f;
  if (r >= 32767.0f) return 32767;
  if (r <= -32768.0f) return -32768;
  return static_cast<short>(static_cast<int>(r));
}
}  // namespace

cCompressor::cCompressor(short x1, short y1, short x2, short y2) {
  if (!(0 < x1 && x1 < x2 && x2 < 32767 && 0 < y1 && y1 < y2 && y2 < 32767)) return;
  const float fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
  s1_ = fy1 / fx1;
  s2_ = (fy2 - fy1) / (fx2 - fx1);
  // Integer quotients truncate toward zero exactly, with no float rounding at the boundary.
  o2_ = static_cast<short>((static_cast<long long>(y1) * x2 - static_cast<long long>(x1) * y2) / (x2 - x1));
  s3_ = (32767.0f - fy2) / (32767.0f - fx2);
  o3_ = static_cast<short>((32767LL * y2 - 32767LL * x2) / (32767 - x2));
  x1_ = x1;
  x2_ = x2;
  valid_ = 1;
}

short cCompressor::Compress(short x) const {
  if (!valid_) return x;
  const float fx = x;
  if (x > x2_) return RoundedSample(fx * s3_ + o3_);
  if (x > x1_) return RoundedSample(fx * s2_ + o2_);
  if (x > -x1_) return RoundedSample(fx * s1_);
  if (x > -x2_) return RoundedSample(fx * s2_ - o2_);
  return RoundedSample(fx * s3_ - o3_);
}
