/*
 * Maps a channel's four-character code to its file extensions through one constant table, which
 * callers either search by code or walk as a whole.
 */
#include "SignalFileExtensionTable.h"

#include <iterator>

namespace {

// The columns follow the members of Row: code, second generation, first generation. Short codes
// are padded with blanks, and a lookup must use the same padding.
const SignalFileExtensionTable::Row kRows[] = {
    {FourCC("wave"), "wa1", "par"}, {FourCC("wav2"), "wa2", "pa2"}, {FourCC("wav3"), "wa3", "pa3"},
    {FourCC("wav4"), "wa4", "pa4"}, {FourCC("wf0 "), "wfl", "wfl"}, {FourCC("wdb "), "wdb", "wdb"},
    {FourCC("glo "), "egg", "glo"}, {FourCC("f0  "), "f0", "f0"},   {FourCC("int "), "int", "int"},
    {FourCC("sf  "), "sf", "sf"},   {FourCC("oaf "), "oaf", "dab"}, {FourCC("naf "), "naf", "dan"},
    {FourCC("iop "), "pr1", "pio"}, {FourCC("sgp "), "pr2", "psg"}, {FourCC("epg "), "epg", "epg"},
    {FourCC("myo "), "emg", "emg"}, {FourCC("myo2"), "em2", "em2"}, {FourCC("myo3"), "em3", "em3"},
    {FourCC("myo4"), "em4", "em4"}, {FourCC("movx"), "mvx", "mvx"}, {FourCC("movy"), "mvy", "mvy"},
    {FourCC("paus"), "pau", "pau"}, {FourCC("eggw"), "cq", "cq"},
};

}  // namespace

const SignalFileExtensionTable::Row* SignalFileExtensionTable::Find(FOURCC code) {
  for (const Row& row : kRows) {
    if (row.code == code) return &row;
  }
  // Callers have to expect null for a code without a row.
  return nullptr;
}

const SignalFileExtensionTable::Row* SignalFileExtensionTable::Rows(int* count) {
  // The count may be left out by passing null.
  if (count) *count = static_cast<int>(std::size(kRows));
  return kRows;
}
