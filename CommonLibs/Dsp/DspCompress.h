// cCompressor: a piecewise-linear, odd amplitude map of 16-bit samples with two knees
// (x1, y1) and (x2, y2); the third segment reaches full scale.
#pragma once

class cCompressor {
 public:
  // Valid only when 0 < x1 < x2 < 32767 and 0 < y1 < y2 < 32767.
  cCompressor(short x1, short y1, short x2, short y2);

  int IsNotValid() const { return valid_ ? 0 : 1; }
  // An invalid compressor leaves samples as they are.
  short Compress(short x) const;

 private:
  int valid_ = 0;
  float s1_ = 0.0f;
  float s2_ = 0.0f;
  float s3_ = 0.0f;
  short o1_ = 0;
  short o2_ = 0;
  short o3_ = 0;
  short x2_ = 0;
  short x1_ = 0;
};
