// By hand, on a machine with a sound card: records 2 s from the default input at 22050 Hz and
// plays them back at 25000 Hz (resampled, so the voice keeps its pitch). No test runs it.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "MciWaveIn.h"
#include "MciWaveOut.h"
#include "Clock.h"
#include "Trace.h"
#include "WindowEndpoint.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  torvi::SetTraceSink([](const std::string& text) { std::fputs(text.c_str(), stderr); });
  std::vector<std::int16_t> recorded;
  std::unique_ptr<MciWaveIn> in;
  // The handler sees the recorder by reference: it is null until created below and again after the
  // reset, and messages at those times are ignored.
  auto window = torvi::sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message != kWaveInDataMessage || !in) return;
    // One read can hand over the whole ring, 50 buffers of 1500 mono samples, so the scratch has
    // room for all of it.
    std::vector<std::int16_t> scratch(50 * 1500);
    DWORD bytes = 0;
    if (in->Read(&bytes, scratch.data()) != 0) std::fprintf(stderr, "recording failed: %s\n", in->DeviceError().c_str());
    recorded.insert(recorded.end(), scratch.begin(), scratch.begin() + bytes / 2);
  });
  if (!window) return 1;
  in = std::make_unique<MciWaveIn>(window->Handle(), 1, 22050);
  if (in->Start() != 0) {
    std::fprintf(stderr, "cannot record from the default input\n");
    return 1;
  }
  std::fprintf(stderr, "recording 2 s...\n");
  QTimer::singleShot(2000, &app, [&] { app.quit(); });
  // The window's messages are delivered by this loop, so the recording is collected only while it
  // runs.
  app.exec();
  in->StopAndClose();
  in.reset();

  std::vector<std::int16_t> played;
  // Each output sample advances 0.882 input samples. The third is at 1.764, a mix of 0.236 of
  // sample 1 and 0.764 of sample 2. The bound keeps i + 1 inside the recording and skips an empty
  // one.
  for (double t = 0; t + 1 < static_cast<double>(recorded.size()); t += 22050.0 / 25000.0) {
    const auto i = static_cast<std::size_t>(t);
    const double f = t - static_cast<double>(i);
    played.push_back(static_cast<std::int16_t>(recorded[i] * (1 - f) + recorded[i + 1] * f));
  }
  std::fprintf(stderr, "playing %zu samples at 25000 Hz...\n", played.size());
  MciWaveOut out(window->Handle(), 25000);
  if (out.Write(static_cast<long>(played.size()), played.data()) != 0) {
    std::fprintf(stderr, "cannot play on the default output\n");
    return 1;
  }
  // Playback runs on its own after Write; the position becomes -1 when it has ended.
  long position = 0;
  do {
    torvi::SleepMs(50);
    if (out.GetPosition(&position) != 0) {
      std::fprintf(stderr, "playback failed\n");
      return 1;
    }
  } while (position != -1);
  return 0;
}
