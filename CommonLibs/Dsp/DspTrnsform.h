// Free functions on plain arrays: resampling a float array to another length, and filling the
// values between two set indices of an array. They keep no state and allocate nothing; the
// caller owns every array.
#pragma once

// Fills all destinationCount values from the sourceCount source values by linear
// interpolation; both end values are copied exactly. Both counts are at least 2.
void ResampleFloatArray(const float* source, int sourceCount, float* destination,
                        int destinationCount);

// Rewrites values[start..end] (inclusive) as two half-parabolas, flat at both ends and meeting
// at the mean of the two end values half-way. Nothing happens when end - start is 1 or less.
void FillParabolicFloat(int start, int end, float* values);
// The same on 16-bit values, each result truncated toward zero.
void FillParabolicShort(int start, int end, short* values);

// Values strictly between start and end on the straight line from values[start] to
// values[end], truncated toward zero. Nothing happens when end - start is below 2.
void FillLinearShort(unsigned start, unsigned end, short* values);
// Values strictly between start and end set to values[start] (same condition).
void FillHoldShort(unsigned start, unsigned end, short* values);
