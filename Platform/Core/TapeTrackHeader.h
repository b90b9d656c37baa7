// The 20-byte header record at the start of a digital tape track file: the signed 32-bit
// sampling rate, then the recording's start as the eight 16-bit fields of a SYSTEMTIME, all
// little-endian. The 16-bit samples follow it to the end of the file. One reader and one writer
// for every program that keeps or reads tracks; each reader applies its own acceptance rules.
#pragma once

#include <cstddef>
#include <vector>

#include "WinTypes.h"

namespace torvi {

struct TapeTrackHeader {
  static constexpr std::size_t kBytes = 20;
  LONG rate = 0;  // Hz
  SYSTEMTIME start;
};

// Appends the record's 20 stored bytes.
void EncodeRecord(const TapeTrackHeader& record, std::vector<BYTE>& out);
// Fills the record from its stored bytes; false (record untouched) when fewer than 20 are given.
bool DecodeRecord(const BYTE* data, std::size_t size, TapeTrackHeader& record);

}  // namespace torvi
