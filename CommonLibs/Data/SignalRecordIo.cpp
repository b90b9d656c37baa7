/*
 * Converts the signal records between their structs and the packed little-endian bytes stored in
 * files. Each record type has an EncodeRecord and a DecodeRecord that must handle the same fields
 * in the same order and widths, as nothing in the bytes names a field. Tables put a record count
 * before the records and use these functions for each entry. CopyFixedText and SplitRange bring
 * texts and ranges into the form the records store.
 */
#include "SignalRecordIo.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "LittleEndian.h"

using torvi::le::Reader;
using torvi::le::Writer;

// The bytes are appended to out, which lets EncodeTable collect many records in one buffer.
void EncodeRecord(const SignalDescriptor& r, std::vector<BYTE>& out) {
  Writer(out)
      .U32(r.size)
      .U32(r.type)
      .Bytes(r.name, sizeof r.name)
      .Bytes(r.unit, sizeof r.unit)
      .U32(r.sampleCount)
      .U32(r.samplingRate)
      .I16(r.largestCode)
      .I16(r.smallestCode)
      .I16(r.fullScaleCode)
      .I16(r.zeroCode)
      .I32(r.rangeInteger)
      .U32(r.rangeMicros);
}

// The fields take 32 bytes without gaps; several LONGs follow a single short, so a plain copy of
// the struct could include padding.
void EncodeRecord(const AcqDescriptor& r, std::vector<BYTE>& out) {
  Writer(out)
      .U32(r.size)
      .I16(r.channels)
      .I32(r.sampleCount)
      .I32(r.samplingRate)
      .I16(r.bitsPerSample)
      .I32(r.largestCode)
      .I32(r.smallestCode)
      .I32(r.zeroCode)
      .I16(r.recorderWord1)
      .I16(r.recorderWord2);
}

void EncodeRecord(const PitchPeriod& r, std::vector<BYTE>& out) {
  Writer(out).F32(r.start).F32(r.end).F32(r.f0).F32(r.amplitude).F32(r.peakTime);
}

void EncodeRecord(const EggCycle& r, std::vector<BYTE>& out) {
  Writer(out).F32(r.start).F32(r.end).F32(r.f0).F32(r.closing).F32(r.opening).F32(r.nextClosing).F32(
      r.closedQuotient);
}

// A longer record is accepted and its tail ignored. On failure the caller's record is untouched,
// which ReadWaveFile relies on.
bool DecodeRecord(const BYTE* data, std::size_t size, SignalDescriptor& record) {
  if (!data || size < SignalDescriptor::kSize) return false;
  Reader in(data, size);
  SignalDescriptor r;
  r.size = in.U32();
  r.type = in.U32();
  char name[sizeof r.name];
  char unit[sizeof r.unit];
  in.Bytes(name, sizeof name);
  in.Bytes(unit, sizeof unit);
  // The stored text may fill its field without a final zero, so it passes through a buffer and
  // loses its last character in that case.
  CopyFixedText(r.name, sizeof r.name, name, sizeof name);
  CopyFixedText(r.unit, sizeof r.unit, unit, sizeof unit);
  r.sampleCount = in.U32();
  r.samplingRate = in.U32();
  r.largestCode = in.I16();
  r.smallestCode = in.I16();
  r.fullScaleCode = in.I16();
  r.zeroCode = in.I16();
  r.rangeInteger = in.I32();
  r.rangeMicros = in.U32();
  record = r;
  return true;
}

bool DecodeRecord(const BYTE* data, std::size_t size, AcqDescriptor& record) {
  if (!data || size < AcqDescriptor::kSize) return false;
  Reader in(data, size);
  AcqDescriptor r;
  r.size = in.U32();
  r.channels = in.I16();
  r.sampleCount = in.I32();
  r.samplingRate = in.I32();
  r.bitsPerSample = in.I16();
  r.largestCode = in.I32();
  r.smallestCode = in.I32();
  r.zeroCode = in.I32();
  r.recorderWord1 = in.I16();
  r.recorderWord2 = in.I16();
  record = r;
  return true;
}

bool DecodeRecord(const BYTE* data, std::size_t size, PitchPeriod& record) {
  if (!data || size < kPitchPeriodBytes) return false;
  Reader in(data, size);
  record.start = in.F32();
  record.end = in.F32();
  record.f0 = in.F32();
  record.amplitude = in.F32();
  record.peakTime = in.F32();
  return true;
}

bool DecodeRecord(const BYTE* data, std::size_t size, EggCycle& record) {
  if (!data || size < kEggCycleBytes) return false;
  Reader in(data, size);
  record.start = in.F32();
  record.end = in.F32();
  record.f0 = in.F32();
  record.closing = in.F32();
  record.opening = in.F32();
  record.nextClosing = in.F32();
  record.closedQuotient = in.F32();
  return true;
}

// Two pitch periods of five floats give 4 + 2 * 20 = 44 bytes.
template <typename Record>
std::vector<BYTE> EncodeTable(const std::vector<Record>& records) {
  std::vector<BYTE> out;
  Writer(out).U32(static_cast<DWORD>(records.size()));
  for (const Record& r : records) EncodeRecord(r, out);
  return out;
}
// The template's body is visible only here, so each record type used elsewhere needs its own
// instantiation.
template std::vector<BYTE> EncodeTable(const std::vector<PitchPeriod>&);
template std::vector<BYTE> EncodeTable(const std::vector<EggCycle>&);

namespace {

template <typename Record>
std::vector<Record> DecodeTable(const BYTE* data, std::size_t size, std::size_t width) {
  std::vector<Record> records;
  if (!data || size < 4) return records;
  const std::size_t stored = torvi::le::GetU32(data);
  const std::size_t held = (size - 4) / width;
  // The stored count is not relied on alone: 44 bytes of 20-byte records hold (44 - 4) / 20 = 2,
  // so a stored 1000 still yields 2. This also bounds the allocation and drops a partial last
  // record.
  const std::size_t count = std::min(stored, held);
  records.resize(count);
  for (std::size_t i = 0; i < count; ++i) DecodeRecord(data + 4 + i * width, width, records[i]);
  return records;
}

}  // namespace

std::vector<PitchPeriod> DecodePitchTable(const BYTE* data, std::size_t size) {
  return DecodeTable<PitchPeriod>(data, size, kPitchPeriodBytes);
}

std::vector<EggCycle> DecodeEggTable(const BYTE* data, std::size_t size) {
  return DecodeTable<EggCycle>(data, size, kEggCycleBytes);
}

void CopyFixedText(char* field, std::size_t capacity, const char* text, std::size_t maxLength) {
  if (!field || capacity == 0) return;
  std::size_t n = 0;
  if (text) {
    // One byte is kept for the final zero: "volts" in a field of 5 becomes "volt". maxLength stops
    // the scan in text that has no terminator.
    const std::size_t limit = std::min(capacity - 1, maxLength);
    while (n < limit && text[n] != '\0') ++n;
    std::memcpy(field, text, n);
  }
  // Clearing the whole rest keeps stale bytes out of the files.
  std::memset(field + n, 0, capacity - n);
}

void SplitRange(double range, LONG* integer, DWORD* micros) {
  // The negated test also catches a NaN, for which every comparison is false. The bound makes the
  // cast to LONG below fit.
  if (!(std::fabs(range) < 2147483647.0)) range = 0;  // out of range or not a number
  // 2.5 splits into 2 and 500000, while -2.5 gives -2 and 0. Digits beyond the sixth decimal are
  // cut, not rounded.
  const double whole = std::trunc(range);
  const long double fraction = static_cast<long double>(range - whole) * 1000000.0L;
  *integer = static_cast<LONG>(whole);
  // A negative range has no stored form for its fraction; the integer part alone is kept.
  *micros = fraction > 0 ? static_cast<DWORD>(fraction) : 0;
}
