// Sound devices through ALSA: signed 16-bit interleaved PCM, opened non-blocking so that a
// stream's thread waits on the device with a time-out and can always be stopped. ALSA's own
// error printing goes to the trace.
#pragma once

#include "AudioDevice.h"

namespace torvi::audio {

class AlsaBackend : public AudioBackend {
 public:
  AlsaBackend();
  bool IsFormatSupported(bool capture, const std::string& device, const PcmFormat& format, std::string& error) override;
  bool HasDevice(bool capture, const std::string& device, std::string& error) override;
  std::unique_ptr<CaptureDevice> OpenCapture(const std::string& device, const PcmFormat& format, std::string& error) override;
  std::unique_ptr<PlaybackDevice> OpenPlayback(const std::string& device, const PcmFormat& format, std::string& error) override;
  DeviceInventory Inventory() override;
};

}  // namespace torvi::audio
