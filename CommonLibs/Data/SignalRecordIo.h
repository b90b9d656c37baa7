// The one reader and the one writer of each stored signal record: fields in their stored order,
// little-endian, with the stored widths; texts read from files always terminated within their field.
#pragma once

#include <cstddef>
#include <vector>

#include "DataSignal.h"

// Appends the record's stored bytes.
void EncodeRecord(const SignalDescriptor& record, std::vector<BYTE>& out);  // 128 bytes
void EncodeRecord(const AcqDescriptor& record, std::vector<BYTE>& out);     // 32 bytes
void EncodeRecord(const PitchPeriod& record, std::vector<BYTE>& out);       // 20 bytes
void EncodeRecord(const EggCycle& record, std::vector<BYTE>& out);          // 28 bytes

// Fills the record from its stored bytes; false (record untouched) when fewer bytes are given
// than the record's stored width.
bool DecodeRecord(const BYTE* data, std::size_t size, SignalDescriptor& record);
bool DecodeRecord(const BYTE* data, std::size_t size, AcqDescriptor& record);
bool DecodeRecord(const BYTE* data, std::size_t size, PitchPeriod& record);
bool DecodeRecord(const BYTE* data, std::size_t size, EggCycle& record);

constexpr std::size_t kPitchPeriodBytes = 20;
constexpr std::size_t kEggCycleBytes = 28;

// A table chunk ("ptch", "eggd"): u32 count, then the records. Decoding takes only the records
// the data wholly holds, at most the stored count.
template <typename Record>
std::vector<BYTE> EncodeTable(const std::vector<Record>& records);
std::vector<PitchPeriod> DecodePitchTable(const BYTE* data, std::size_t size);
std::vector<EggCycle> DecodeEggTable(const BYTE* data, std::size_t size);

// Copies text into a fixed field of the given capacity: the text ends at its first NUL or after
// maxLength bytes, is cut to capacity - 1 characters, and the rest of the field is zeroed.
void CopyFixedText(char* field, std::size_t capacity, const char* text, std::size_t maxLength);
template <std::size_t N>
void CopyFixedText(char (&field)[N], const char* text) {
  CopyFixedText(field, N, text, static_cast<std::size_t>(-1));
}

// Range in physical units as the descriptor stores it: integer part (truncated toward zero)
// and millionths of the rest (truncated), computed in 80-bit arithmetic as stored files were.
void SplitRange(double range, LONG* integer, DWORD* micros);
