/*
 * Opens ALSA PCM devices and moves 16-bit frames through them. OpenPcm checks the format both for
 * the support question and for real opens; its handle passes to a capture or playback object,
 * which owns it and closes it. A transfer waits with a time-out on a non-blocking handle, so it
 * may move nothing and still answer Ok. Overruns, underruns and suspensions go through Recover and
 * are reported as Overrun, while a failed recovery or another error answers Lost with a text.
 */
#include "AlsaBackend.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Trace.h"

namespace torvi::audio {
namespace {

// ALSA calls this with err 0 when a message has no error code; the colon and the error text are
// then left out. Messages are cut at 511 characters.
void TraceAlsaError(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  TraceFormat("ALSA %s:%d (%s) %s%s%s\n", file, line, function, text, err ? ": " : "", err ? snd_strerror(err) : "");
}

std::string Describe(const char* what, const std::string& device, int err) {
  return std::string(what) + " \"" + device + "\": " + snd_strerror(err);
}

using PcmHandle = std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)>;
using HwParams = std::unique_ptr<snd_pcm_hw_params_t, void (*)(snd_pcm_hw_params_t*)>;

// Opens the device and sets the format. With `keep` false only asks whether the format fits.
PcmHandle OpenPcm(bool capture, const std::string& device, const PcmFormat& format, bool keep, std::string& error) {
  PcmHandle none(nullptr, snd_pcm_close);
  if (format.channels < 1 || format.channels > 2 || format.rate == 0) {
    error = "unsupported format";
    return none;
  }
  snd_pcm_t* raw = nullptr;
  // The non-blocking flag also makes the open of a busy device fail at once instead of waiting for
  // it to come free.
  int err = snd_pcm_open(&raw, device.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    error = Describe("cannot open", device, err);
    return none;
  }
  // From here on, each early return closes the device through this handle.
  PcmHandle pcm(raw, snd_pcm_close);
  snd_pcm_hw_params_t* rawParams = nullptr;
  if (snd_pcm_hw_params_malloc(&rawParams) < 0) {
    error = "not enough memory";
    return none;
  }
  HwParams params(rawParams, snd_pcm_hw_params_free);
  snd_pcm_hw_params_any(pcm.get(), params.get());
  unsigned rate = format.rate;
  // The chain stops at the first refusal, so err holds the code of the setting that failed. The
  // tests leave params as they are; the set calls further down narrow them. Direction 0 asks for
  // the exact rate, so 22050 is refused rather than rounded to a neighbour.
  if ((err = snd_pcm_hw_params_test_access(pcm.get(), params.get(), SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (err = snd_pcm_hw_params_test_format(pcm.get(), params.get(), SND_PCM_FORMAT_S16_LE)) < 0 ||
      (err = snd_pcm_hw_params_test_channels(pcm.get(), params.get(), static_cast<unsigned>(format.channels))) < 0 ||
      (err = snd_pcm_hw_params_test_rate(pcm.get(), params.get(), rate, 0)) < 0) {
    error = Describe("format refused by", device, err);
    return none;
  }
  // A support question ends before the device is configured; the caller drops the handle, which
  // closes it.
  if (!keep) return pcm;
  snd_pcm_hw_params_set_access(pcm.get(), params.get(), SND_PCM_ACCESS_RW_INTERLEAVED);
  snd_pcm_hw_params_set_format(pcm.get(), params.get(), SND_PCM_FORMAT_S16_LE);
  snd_pcm_hw_params_set_channels(pcm.get(), params.get(), static_cast<unsigned>(format.channels));
  snd_pcm_hw_params_set_rate(pcm.get(), params.get(), rate, 0);
  // About 200 ms of device buffer: far more than a stream's thread ever waits between calls.
  unsigned bufferUs = 200000;
  // The device may settle on a nearby size. At 22050 frames per second, 200 ms is 4410 frames.
  snd_pcm_hw_params_set_buffer_time_near(pcm.get(), params.get(), &bufferUs, nullptr);
  if ((err = snd_pcm_hw_params(pcm.get(), params.get())) < 0) {
    error = Describe("cannot set the format of", device, err);
    return none;
  }
  if ((err = snd_pcm_prepare(pcm.get())) < 0) {
    error = Describe("cannot prepare", device, err);
    return none;
  }
  return pcm;
}

// ALSA uses -EPIPE for a capture overrun and a playback underrun alike.
bool IsOverrun(long err) { return err == -EPIPE; }
bool IsSuspended(long err) { return err == -ESTRPIPE; }

// After an overrun or suspension: resumes and prepares; false when the device cannot go on.
bool Recover(snd_pcm_t* pcm, long err, std::string& error) {
  if (IsSuspended(err)) {
    // -EAGAIN means that the device is still suspended, so the resume is asked again after a wait
    // of up to 10 ms.
    int r;
    while ((r = snd_pcm_resume(pcm)) == -EAGAIN) snd_pcm_wait(pcm, 10);
    // A device that cannot resume in place is prepared afresh, which drops its buffered audio.
    // Only when that fails too is it given up, with the resume's error as the text.
    if (r < 0 && snd_pcm_prepare(pcm) < 0) {
      error = std::string("cannot resume: ") + snd_strerror(r);
      return false;
    }
    return true;
  }
  const int r = snd_pcm_prepare(pcm);
  if (r < 0) {
    error = std::string("cannot recover: ") + snd_strerror(r);
    return false;
  }
  return true;
}

class AlsaCapture : public CaptureDevice {
 public:
  explicit AlsaCapture(PcmHandle pcm) : pcm_(std::move(pcm)) {}

  bool Start(std::string& error) override {
    snd_pcm_prepare(pcm_.get());
    const int err = snd_pcm_start(pcm_.get());
    if (err < 0) {
      error = std::string("cannot start capture: ") + snd_strerror(err);
      return false;
    }
    return true;
  }

  void Stop() override {
    // The drop leaves the PCM set up but not prepared, a state in which it cannot be started; the
    // prepare readies it for the next Start.
    snd_pcm_drop(pcm_.get());
    snd_pcm_prepare(pcm_.get());
  }

  DeviceResult Read(std::int16_t* destination, long frames, int waitMs, long& got, std::string& error) override {
    got = 0;
    // The wait's result is not needed: after a time-out the read answers -EAGAIN, and an overrun
    // or suspension comes back as the read's own error.
    snd_pcm_wait(pcm_.get(), waitMs);
    const snd_pcm_sframes_t n = snd_pcm_readi(pcm_.get(), destination, static_cast<snd_pcm_uframes_t>(frames));
    if (n >= 0) {
      got = n;
      return DeviceResult::Ok;
    }
    if (n == -EAGAIN) return DeviceResult::Ok;
    if (IsOverrun(n) || IsSuspended(n)) {
      if (!Recover(pcm_.get(), n, error)) return DeviceResult::Lost;
      // After a prepare the capture stands still until it is started again. Playback needs no such
      // call, since by ALSA's default a write starts it.
      snd_pcm_start(pcm_.get());
      return DeviceResult::Overrun;
    }
    error = std::string("capture failed: ") + snd_strerror(static_cast<int>(n));
    return DeviceResult::Lost;
  }

 private:
  PcmHandle pcm_;
};

class AlsaPlayback : public PlaybackDevice {
 public:
  explicit AlsaPlayback(PcmHandle pcm) : pcm_(std::move(pcm)) {}

  // May take fewer frames than offered: if 600 of 1000 fit, put is 600 and the caller offers the
  // other 400 again. On Overrun put stays 0, so none of the frames were taken.
  DeviceResult Write(const std::int16_t* frames, long count, int waitMs, long& put, std::string& error) override {
    put = 0;
    snd_pcm_wait(pcm_.get(), waitMs);
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm_.get(), frames, static_cast<snd_pcm_uframes_t>(count));
    if (n >= 0) {
      put = n;
      return DeviceResult::Ok;
    }
    if (n == -EAGAIN) return DeviceResult::Ok;
    if (IsOverrun(n) || IsSuspended(n)) {
      if (!Recover(pcm_.get(), n, error)) return DeviceResult::Lost;
      return DeviceResult::Overrun;
    }
    error = std::string("playback failed: ") + snd_strerror(static_cast<int>(n));
    return DeviceResult::Lost;
  }

  long Delay() override {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_.get(), &delay) < 0 || delay < 0) return 0;
    return static_cast<long>(delay);
  }

  void Drop() override {
    // Without the prepare, writes after the drop would be refused, because the PCM is no longer in
    // a state that takes frames.
    snd_pcm_drop(pcm_.get());
    snd_pcm_prepare(pcm_.get());
  }

 private:
  PcmHandle pcm_;
};

std::vector<std::string> CardNames() {
  std::vector<std::string> names;
  // Starting from -1 asks for the first card, and ALSA sets card back to -1 after the last. A card
  // without a readable name is listed by its number, such as "card 2".
  for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
    char* name = nullptr;
    names.emplace_back(snd_card_get_name(card, &name) == 0 && name ? name : "card " + std::to_string(card));
    std::free(name);
  }
  return names;
}

// Names of the PCM devices that the configuration lists for one direction.
std::vector<std::string> PcmNames(const char* direction) {
  std::vector<std::string> names;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return names;
  for (void** hint = hints; *hint; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* io = snd_device_name_get_hint(*hint, "IOID");
    // A hint without an IOID serves both directions, so it is listed for input and output alike.
    // The name is copied into the list before ALSA's string is freed.
    if (name && (!io || std::string(io) == direction)) names.emplace_back(name);
    std::free(name);
    std::free(io);
  }
  snd_device_name_free_hint(hints);
  return names;
}

}  // namespace

AlsaBackend::AlsaBackend() { snd_lib_error_set_handler(TraceAlsaError); }

bool AlsaBackend::IsFormatSupported(bool capture, const std::string& device, const PcmFormat& format, std::string& error) {
  return OpenPcm(capture, device, format, false, error) != nullptr;
}

bool AlsaBackend::HasDevice(bool capture, const std::string& device, std::string& error) {
  snd_pcm_t* raw = nullptr;
  const int err = snd_pcm_open(&raw, device.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err >= 0) {
    snd_pcm_close(raw);
    return true;
  }
  // The text is filled in for a busy device too, although the answer is then true.
  error = Describe("cannot open", device, err);
  // A device another program holds is there.
  return err == -EBUSY || err == -EAGAIN;
}

std::unique_ptr<CaptureDevice> AlsaBackend::OpenCapture(const std::string& device, const PcmFormat& format, std::string& error) {
  PcmHandle pcm = OpenPcm(true, device, format, true, error);
  if (!pcm) return nullptr;
  return std::make_unique<AlsaCapture>(std::move(pcm));
}

std::unique_ptr<PlaybackDevice> AlsaBackend::OpenPlayback(const std::string& device, const PcmFormat& format, std::string& error) {
  PcmHandle pcm = OpenPcm(false, device, format, true, error);
  if (!pcm) return nullptr;
  return std::make_unique<AlsaPlayback>(std::move(pcm));
}

// The MIDI lists stay empty and auxiliaries stays 0; only cards and PCM devices are looked up.
DeviceInventory AlsaBackend::Inventory() {
  DeviceInventory inventory;
  inventory.mixers = CardNames();
  inventory.waveInputs = PcmNames("Input");
  inventory.waveOutputs = PcmNames("Output");
  return inventory;
}

}  // namespace torvi::audio
