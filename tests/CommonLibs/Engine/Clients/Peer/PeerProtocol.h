// What the client tests and their peer programs agree on: the environment that tells a peer how
// to behave and where to log, the test-only messages that pace it, and the recorded files.
#pragma once
#include <cstdint>
#include <string>

#include "WinTypes.h"

namespace torvi::test::peer {

constexpr const char* kLogVariable = "TORVI_PEER_LOG";    // the file each peer appends its events to
constexpr const char* kModeVariable = "TORVI_PEER_MODE";  // recorder: deliver, abort, die, hold; server: play, restart
constexpr const char* kParentVariable = "TORVI_PEER_PARENT";  // the test's process id
constexpr const char* kGoMessage = "TVPEERGO";            // a holding recorder delivers now
constexpr const char* kNextMessage = "TVPEERNEXT";        // a block recorder writes its next block
// A block recorder may pose as one of the suite's recorders, as the measurement programs meet
// them live: "board" (2048 speech samples and 512 of the other channels per buffer of 81.92 ms;
// it holds "KALIMORECORDERMUTEX" while it runs) or "soundcard" (1500 samples of "wave", and of
// "wav2" with two channels, every 68 ms). Unposed it writes kBlockCount ramps of "wave" and "wav2".
constexpr const char* kPoseVariable = "TORVI_PEER_POSE";
// A posing recorder feeds each channel from the raw file (little-endian 16-bit samples, in the
// record map's units, read again from the start when used up) that "TORVI_PEER_SOURCE_" followed
// by the channel's code text names ("TORVI_PEER_SOURCE_naf"); without one, the ramp of BlockSample.
constexpr const char* kSourceVariablePrefix = "TORVI_PEER_SOURCE_";
// "timer": a posing recorder writes its blocks at the posed recorder's period, without waiting
// for kNextMessage (to look at a program live).
constexpr const char* kPaceVariable = "TORVI_PEER_PACE";
// A posing recorder in values mode ("rtv") posts scripted value batches, in the order of the
// recorder it poses as: the board's (peak, intensity, F0) or the sound card's (F0, intensity,
// peak). The script is the text file this variable names: one batch per line, "F0 intensity peak"
// in Hz, dB and sample units (lines starting with '#' are skipped), read again from the start
// when used up. A batch goes out on each kNextMessage (its first parameter, when above 1, the
// number of batches) or, with kPaceVariable "timer", at the posed recorder's period.
constexpr const char* kValuesVariable = "TORVI_PEER_VALUES";
// "k m": block k of the sound-card pose carries m buffers at once, as after a stall.
constexpr const char* kStallVariable = "TORVI_PEER_STALL";
constexpr int kBoardSpeechSamples = 2048;
constexpr int kBoardOtherSamples = 512;
constexpr int kSoundCardSamples = 1500;
constexpr int kBoardPeriodMs = 82;      // 81.92 ms
constexpr int kSoundCardPeriodMs = 68;
constexpr int kBlockCount = 12;
constexpr int kBlockSamples = 1500;
constexpr int kValueCount = 10;
constexpr unsigned kRecordRate = 22050;
constexpr unsigned kRecordSamples = 4410;

// One batch of a values script.
struct ValueBatch {
  double f0 = 0, intensity = 0, peak = 0;
};

// The value as the recorders post it: scaled, truncated toward zero, cut to 16 bits.
inline WPARAM PolledValue(double value, double scale) {
  const double scaled = value * scale;
  const long long whole = scaled > 2147483647.0 ? 2147483647LL : scaled < -2147483648.0 ? -2147483648LL : static_cast<long long>(scaled);
  return static_cast<WPARAM>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(whole)));
}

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
