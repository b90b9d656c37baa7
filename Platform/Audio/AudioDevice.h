// What the wave input and output need of a sound device, and the backend that opens devices:
// ALSA, or an in-memory fake that a test installs in its process. Everything here answers errors
// as values with a text; nothing is shown to the user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvi::audio {

struct PcmFormat {
  int channels = 1;     // interleaved
  unsigned rate = 22050;  // frames per second; samples are signed 16-bit little-endian
};

// What a read or write of a device answered.
enum class DeviceResult {
  Ok,       // frames moved (possibly none yet)
  Overrun,  // capture lost audio (or playback ran dry) and the device went on
  Lost,     // the device is gone; nothing more will come
};

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  virtual bool Start(std::string& error) = 0;
  // Stops at once and discards what the device holds.
  virtual void Stop() = 0;
  // Reads at most `frames` frames, waiting at most `waitMs` for the first; `got` is what came.
  virtual DeviceResult Read(std::int16_t* destination, long frames, int waitMs, long& got, std::string& error) = 0;
};

class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;
  // Writes at most `frames` stereo frames, waiting at most `waitMs` for room; `put` is what went.
  virtual DeviceResult Write(const std::int16_t* frames, long count, int waitMs, long& put, std::string& error) = 0;
  // Frames written but not yet heard (0 when the device cannot tell).
  virtual long Delay() = 0;
  // Stops at once, discarding what is queued; the device is ready for new writes.
  virtual void Drop() = 0;
};

// The devices of one kind, as the mixer's inventory lists them.
struct DeviceInventory {
  std::vector<std::string> mixers;  // one per sound card
  int auxiliaries = 0;  // no auxiliary devices here: each card's mixer holds its lines
  std::vector<std::string> midiInputs;
  std::vector<std::string> midiOutputs;
  std::vector<std::string> waveInputs;
  std::vector<std::string> waveOutputs;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Whether the device accepts the format, without keeping it open.
  virtual bool IsFormatSupported(bool capture, const std::string& device, const PcmFormat& format, std::string& error) = 0;
  // Whether the device is there at all (a busy one is), so that a refusal can be told from a
  // missing device; a backend that cannot tell answers true.
  virtual bool HasDevice(bool capture, const std::string& device, std::string& error) {
    (void)capture;
    (void)device;
    (void)error;
    return true;
  }
  virtual std::unique_ptr<CaptureDevice> OpenCapture(const std::string& device, const PcmFormat& format, std::string& error) = 0;
  virtual std::unique_ptr<PlaybackDevice> OpenPlayback(const std::string& device, const PcmFormat& format, std::string& error) = 0;
  virtual DeviceInventory Inventory() = 0;
};

// The backend of the process: ALSA unless a test installed another (null restores ALSA). The
// installed backend must outlive every stream opened on it.
AudioBackend& CurrentBackend();
void SetBackend(AudioBackend* backend);

// The device names: TORVI_AUDIO_INPUT / TORVI_AUDIO_OUTPUT when set, else the machine hive's
// "AudioInputDevice" / "AudioOutputDevice" of the suite's key, else "default".
std::string InputDeviceName();
std::string OutputDeviceName();
// The device of an index of the backend's inventory; -1 is the configured one above, and an
// index past the list gives an empty name (which no device has).
std::string DeviceNameAt(bool capture, int index);

}  // namespace torvi::audio
