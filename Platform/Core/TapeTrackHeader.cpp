/*
 * Converts the header field by field in little-endian form, so neither struct padding nor the
 * machine's byte order reaches the stored bytes; both functions must keep the same field order.
 */
#include "TapeTrackHeader.h"

#include "LittleEndian.h"

namespace torvi {

void EncodeRecord(const TapeTrackHeader& record, std::vector<BYTE>& out) {
  const SYSTEMTIME& t = record.start;
  le::Writer(out)
      .I32(record.rate)
      .U16(t.wYear)
      .U16(t.wMonth)
      .U16(t.wDayOfWeek)
      .U16(t.wDay)
      .U16(t.wHour)
      .U16(t.wMinute)
      .U16(t.wSecond)
      .U16(t.wMilliseconds);
}

bool DecodeRecord(const BYTE* data, std::size_t size, TapeTrackHeader& record) {
  if (!data || size < TapeTrackHeader::kBytes) return false;
  le::Reader in(data, size);
  // Filled apart from the caller's record, which is assigned only once all 4 + 8 * 2 bytes are
  // decoded.
  TapeTrackHeader h;
  h.rate = in.I32();
  h.start.wYear = in.U16();
  h.start.wMonth = in.U16();
  h.start.wDayOfWeek = in.U16();
  h.start.wDay = in.U16();
  h.start.wHour = in.U16();
  h.start.wMinute = in.U16();
  h.start.wSecond = in.U16();
  h.start.wMilliseconds = in.U16();
  record = h;
  return true;
}

}  // namespace torvi
