/*
 * Maps a channel's four-character code to its drawing style by a linear search of a constant
 * table; one lookup reports an unknown code as null, the other answers with a default.
 */
#include "ChannelStyleTable.h"

namespace {
const ChannelStyle kStyles[] = {
    {FourCC("wave"), 1, 0x008000, -1, 1, ""},      {FourCC("wav2"), 1, 0x008000, -1, 1, ""},
    {FourCC("glo "), 1, 0x808000, -1, 1, ""},      {FourCC("time"), 1, 0x800000, -1, 1, ""},
    {FourCC("myo "), 1, 0x000080, -1, 1, ""},      {FourCC("aux "), 1, 0x800080, -1, 1, ""},
    {FourCC("oaf "), 0, 0x800000, -10, 10, "dm3/s"}, {FourCC("naf "), 0, 0x008000, -10, 10, "dm3/s"},
    {FourCC("iop "), 0, 0x808000, -200, 200, "hPa"}, {FourCC("sgp "), 0, 0xFFFF00, -200, 200, "hPa"},
    {FourCC("int "), 0, 0x000080, 0, 120, "dB"},     {FourCC("f0  "), 0, 0x800080, 0, 2000, "Hz"},
    {FourCC("eggw"), 0, 0x808000, 0, 1, ""},        {FourCC("paus"), 0, 0x008080, 0, 2, ""},
};
}  // namespace

const ChannelStyle* ChannelStyleTable::Find(FOURCC code) {
  for (const ChannelStyle& s : kStyles)
    if (s.code == code) return &s;
  return nullptr;
}

ChannelStyle ChannelStyleTable::Lookup(FOURCC code) {
  const ChannelStyle* s = Find(code);
  // The default carries the code asked for, so the returned style still names the caller's own
  // channel.
  return s != nullptr ? *s : ChannelStyle{code, 1, 0x008000, -1, 1, ""};
}
