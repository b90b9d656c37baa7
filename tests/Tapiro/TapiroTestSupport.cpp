/*
 * Runs a recorder document without sound hardware and at a pace the test sets. The fixture puts a
 * virtual clock and the in-memory device in place of the real ones and logs what reaches its
 * client window. A test makes a document, starts it and advances the clock by whole buffers; each
 * advance waits in real time for the input to hold them, then lets the document read.
 */
#include "TapiroTestSupport.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "Clock.h"
#include "IpcTestSupport.h"
#include "MciWaveIn.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"

namespace torvi::test {

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 30000; ++i) {
    if (condition()) return true;
    torvi::SleepMs(1);
  }
  return condition();
}

TapiroFixture::TapiroFixture() {
  torvi::SetClockSource([this] { return now_.load(); });
  torvi::audio::SetBackend(&fake);
  EnsureApplication();
  input_ = torvi::sys::WindowEndpoint::Create(true, [](const MSG&) {});
  client_ = torvi::sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
    received_.push_back({msg.message, msg.wParam, msg.lParam});
    if (onReceive_) onReceive_(msg);
  });
}

TapiroFixture::~TapiroFixture() {
  // Both globals point into this object, the clock source through its captured pointer, so they
  // are cleared before the members go.
  torvi::audio::SetBackend(nullptr);
  torvi::SetClockSource(nullptr);
}

std::unique_ptr<CTapiroDoc> TapiroFixture::MakeDoc(std::vector<std::string> arguments) {
  if (!arguments.empty() && (arguments.back() == "/rtv" || arguments.back() == "/rtb")) {
    arguments.push_back(std::to_string(Client()));
  }
  CTapiroCommandLineInfo info;
  info.Parse(arguments);
  return std::make_unique<CTapiroDoc>(info);
}

bool TapiroFixture::Start(CTapiroDoc& doc) {
  if (!doc.OnNewDocument()) return false;
  start_ = now_.load();
  periods_ = 0;
  return doc.StartAcquisition(input_->Handle()) == 0;
}

void TapiroFixture::Advance(CTapiroDoc& doc, int periods, bool read) {
  MciWaveIn* in = doc.GetWaveIn();
  const int pending = in ? in->PendingBuffers() : 0;
  periods_ += periods;
  // Rounds up and adds 1 ms: one buffer lasts 68.03 ms, so the clock goes to start + 70. Working
  // from the total keeps rounding errors from adding up.
  now_ = start_ + static_cast<std::uint32_t>((periods_ * kFrames * 1000 + 22049) / 22050) + 1;
  // The input holds at most 50 buffers; waiting for more would only run into the timeout.
  const int expected = std::min(pending + periods, 50);
  if (in) WaitFor([&] { return in->PendingBuffers() >= expected; });
  if (read) doc.OnInputData();
}

void TapiroFixture::Feed(CTapiroDoc& doc, int periods) {
  for (int i = 0; i < periods; ++i) Advance(doc, 1);
}

int TapiroFixture::Count(UINT message) const {
  int n = 0;
  for (const Posted& p : received_) n += p.message == message;
  return n;
}

bool TapiroFixture::AllDelivered() {
  const UINT marker = torvi::sys::RegisterWindowMessage("TORVITESTMARKER");
  // Counts earlier markers too, so each call waits for its own.
  const int wanted = Count(marker) + 1;
  torvi::sys::MessageBus::PostMessage(client_->Handle(), marker, 0, 0);
  return PumpUntil([&] { return Count(marker) >= wanted; });
}

DialogDriver::DialogDriver(std::function<void(CDialog&)> drive) {
  // The previous hook is kept, so that a driver may live inside another's scope.
  previous_ = CDialog::SetModalHook([this, drive](CDialog& dialog) {
    ++shown_;
    if (drive) {
      drive(dialog);
    } else {
      dialog.EndDialog(IDCANCEL);
    }
  });
}

DialogDriver::~DialogDriver() { CDialog::SetModalHook(previous_); }

std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An odd last byte is dropped.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

std::vector<std::int16_t> Interleave(const std::vector<std::int16_t>& first, const std::vector<std::int16_t>& second) {
  std::vector<std::int16_t> out(first.size() * 2);
  for (std::size_t i = 0; i < first.size(); ++i) {
    out[2 * i] = first[i];
    out[2 * i + 1] = i < second.size() ? second[i] : 0;
  }
  return out;
}

}  // namespace torvi::test
