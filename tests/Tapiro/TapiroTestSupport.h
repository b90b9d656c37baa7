// The recorder's document on the in-memory sound device and a virtual clock that the tests step
// one input buffer (1500 frames at 22050 Hz) at a time, with a client window that collects what
// the recorder posts to an analysis program.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CTapiroDoc.h"
#include "FakeAudioBackend.h"
#include "WindowEndpoint.h"
#include "WindowMessage.h"

namespace torvi::test {

constexpr int kFrames = 1500;

// Waits in real time for what another thread brings about.
bool WaitFor(const std::function<bool()>& condition);

class TapiroFixture {
 public:
  TapiroFixture();
  ~TapiroFixture();

  // A document over the command line; `withClient` adds the client window's handle after a
  // real-time switch given last ("/rtv" or "/rtb").
  std::unique_ptr<CTapiroDoc> MakeDoc(std::vector<std::string> arguments);
  // OnNewDocument and StartAcquisition; false when either fails.
  bool Start(CTapiroDoc& doc);
  // The input was started by the program itself (its view) at the clock's present time.
  void MarkStarted() {
    start_ = now_.load();
    periods_ = 0;
  }
  // Advances the clock past the end of `periods` more input buffers and waits until the input
  // holds them all (or, with `read`, reads them in one notification).
  void Advance(CTapiroDoc& doc, int periods, bool read = true);
  // One buffer at a time.
  void Feed(CTapiroDoc& doc, int periods);
  std::uint32_t Now() const { return now_.load(); }
  void Step(std::uint32_t ms) { now_ += ms; }

  HWND Client() const { return client_->Handle(); }
  // What reached the client: message ids with their parameters.
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const std::vector<Posted>& Received() const { return received_; }
  int Count(UINT message) const;
  // The recorder runs in this program and its messages share the one queue: a marker posted to
  // the client now arrives after everything posted before, so that once it is in (true), the
  // counts are final.
  bool AllDelivered();
  void SetOnReceive(std::function<void(const MSG&)> hook) { onReceive_ = std::move(hook); }

  torvi::audio::FakeAudioBackend fake;

 private:
  std::atomic<std::uint32_t> now_{5000};
  std::uint32_t start_ = 0;
  long periods_ = 0;
  std::unique_ptr<torvi::sys::WindowEndpoint> input_;
  std::unique_ptr<torvi::sys::WindowEndpoint> client_;
  std::vector<Posted> received_;
  std::function<void(const MSG&)> onReceive_;
};

// Answers the modal dialogs shown while it lives (the settings dialog at start): `drive` sees
// each one and ends it; without it each is cancelled.
class DialogDriver {
 public:
  explicit DialogDriver(std::function<void(CDialog&)> drive = {});
  ~DialogDriver();
  int Shown() const { return shown_; }

 private:
  CDialog::ModalHook previous_;
  int shown_ = 0;
};

// The 16-bit samples of a raw file (none when it cannot be read).
std::vector<std::int16_t> ReadRaw(const std::string& path);
// Interleaves channels of equal length.
std::vector<std::int16_t> Interleave(const std::vector<std::int16_t>& first, const std::vector<std::int16_t>& second);

}  // namespace torvi::test
