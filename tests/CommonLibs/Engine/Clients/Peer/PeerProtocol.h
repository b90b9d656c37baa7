// What the client tests and their peer programs agree on: the environment that tells a peer how
// to behave and where to log, the test-only messages that pace it, and the recorded files.
#pragma once
#include <string>

#include "WinTypes.h"

namespace torvi::test::peer {

constexpr const char* kLogVariable = "TORVI_PEER_LOG";    // the file each peer appends its events to
constexpr const char* kModeVariable = "TORVI_PEER_MODE";  // recorder: deliver, abort, die, hold; server: play, restart
constexpr const char* kParentVariable = "TORVI_PEER_PARENT";  // the test's process id
constexpr const char* kGoMessage = "TVPEERGO";            // a holding recorder delivers now
constexpr const char* kNextMessage = "TVPEERNEXT";        // a block recorder writes its next block
constexpr int kBlockCount = 12;
constexpr int kBlockSamples = 1500;
constexpr int kValueCount = 10;
constexpr unsigned kRecordRate = 22050;
constexpr unsigned kRecordSamples = 4410;

// The extension of a channel's recorded file ("record.wa1"); empty for channels not recorded.
inline std::string RecordExtension(FOURCC code) {
  if (code == FourCC("wave")) return "wa1";
  if (code == FourCC("wav2")) return "wa2";
  if (code == FourCC("int ")) return "int";
  if (code == FourCC("f0  ")) return "f0";
  if (code == FourCC("oaf ")) return "oaf";
  if (code == FourCC("naf ")) return "naf";
  if (code == FourCC("iop ")) return "pr1";
  if (code == FourCC("sgp ")) return "pr2";
  return {};
}

// The content of block k (1-based) of a channel: a ramp that tells the block and the channel.
inline short BlockSample(int block, int slot, int index) {
  return static_cast<short>(block * 100 + slot * 1000 + index % 50);
}

}  // namespace torvi::test::peer
