/*
 * Settles which backend and which device name a caller gets. Names and inventories are looked up
 * again at each call; only the ALSA backend is kept, as one object for the process.
 */
#include "AudioDevice.h"

#include <atomic>
#include <cstdlib>

#include "AlsaBackend.h"
#include "Registry.h"

namespace torvi::audio {
namespace {

std::atomic<AudioBackend*> g_installed{nullptr};

std::string DeviceName(const char* environment, const char* valueName) {
  // A variable that is set but empty counts as unset.
  if (const char* name = std::getenv(environment); name && *name) return name;
  sys::RegistryValue value;
  if (sys::Registry::Query(sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"}, valueName, value) &&
      value.type == sys::RegistryType::String && !value.text.empty()) {
    return value.text;
  }
  return "default";
}

}  // namespace

AudioBackend& CurrentBackend() {
  if (AudioBackend* installed = g_installed.load()) return *installed;
  // Built on first need, so ALSA's error handler is not installed here while another backend is in
  // place.
  static AlsaBackend alsa;
  return alsa;
}

void SetBackend(AudioBackend* backend) { g_installed.store(backend); }

std::string InputDeviceName() { return DeviceName("TORVI_AUDIO_INPUT", "AudioInputDevice"); }
std::string OutputDeviceName() { return DeviceName("TORVI_AUDIO_OUTPUT", "AudioOutputDevice"); }

std::string DeviceNameAt(bool capture, int index) {
  if (index == -1) return capture ? InputDeviceName() : OutputDeviceName();
  const DeviceInventory inventory = CurrentBackend().Inventory();
  const auto& names = capture ? inventory.waveInputs : inventory.waveOutputs;
  // With three names, 0 to 2 are valid, while 3 or -2 gives the empty name.
  return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : std::string();
}

}  // namespace torvi::audio
