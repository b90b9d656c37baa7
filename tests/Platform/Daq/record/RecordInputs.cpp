// daq-record <folder> [seconds]: records every input of the simulated board (the first board of
// "daq.ini", wired as it says) for the given time (default 3 s) into one WSIG file per input,
// at the rates the board recorder gets: speech and EGG 25000 Hz, intensity 12500 Hz, the others
// 6250 Hz. Runs on a virtual clock, so it takes less than the time it records.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Clock.h"
#include "DaqLibrary.h"
#include "DataSignal.h"

using namespace torvi::daq;

namespace {

struct Area {
  const char* file;
  FOURCC type;
  double fullScale;
  const char* unit;
  std::vector<int> entries;  // of the 16-entry list
  std::vector<short> samples;
};

int KeepFirst(const char* board, const char*, void* context) {
  *static_cast<std::string*>(context) = board;
  return 0;
}

bool Fail(const char* what, DaqStatus status) {
  std::fprintf(stderr, "daq-record: %s: %s\n", what, StatusText(status).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: daq-record <folder> [seconds]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
  std::atomic<std::uint32_t> now{1000};
  torvi::SetClockSource([&now] { return now.load(); });

  std::string board;
  DeviceHandle device = 0;
  SubsystemHandle ai = 0;
  DaqStatus s = EnumerateBoards(KeepFirst, &board);
  if (s == kStatusOk) s = InitializeBoard(board.c_str(), &device);
  if (s == kStatusOk) s = RequestSubsystem(device, kAnalogInput, 0, &ai);
  if (s != kStatusOk) return Fail("no board", s), 1;
  int listSize = 0, encoding = 0;
  GetCapability(ai, kCapChannelCount, &listSize);
  const double clock = listSize == 16 ? 100000.0 : 200000.0;
  const long bufferSamples = listSize == 16 ? 8192 : 16384;
  SetDataFlow(ai, kFlowContinuous);
  SetWrapMode(ai, kWrapMultiple);
  SetClockFrequency(ai, clock);
  for (int i = 0; i < listSize; ++i) SetChannelListEntry(ai, i, i);
  SetChannelListSize(ai, listSize);
  if ((s = Configure(ai)) != kStatusOk) return Fail("configure", s), 1;
  GetEncoding(ai, &encoding);
  for (int i = 0; i < 8; ++i) {
    BufferHandle b = 0;
    AllocateBuffer(0, 0, bufferSamples, 2, &b);
    PutBuffer(ai, b);
  }
  if ((s = Start(ai)) != kStatusOk) return Fail("start", s), 1;

  std::vector<Area> areas = {
      {"speech1.wsig", FourCC("wave"), 1.0, "", {0, 4, 8, 12}, {}},
      {"egg.wsig", FourCC("glo "), 1.0, "", {2, 6, 10, 14}, {}},
      {"intensity.wsig", FourCC("int "), 110.0, "dB", {1, 9}, {}},
      {"f0.wsig", FourCC("f0  "), 250.0, "Hz", {5}, {}},
      {"oral-airflow.wsig", FourCC("oaf "), 2.0, "dm3/s", {3}, {}},
      {"nasal-airflow.wsig", FourCC("naf "), 0.5, "dm3/s", {7}, {}},
      {"intra-oral-pressure.wsig", FourCC("iop "), 20.0, "hPa", {11}, {}},
      {"sub-glottal-pressure.wsig", FourCC("sgp "), 40.0, "hPa", {15}, {}},
      {"auxiliary.wsig", FourCC("aux "), 1.0, "", {13}, {}},
  };
  // Which area each entry of the board's list writes (32-entry lists: the even entries).
  std::vector<Area*> map(static_cast<std::size_t>(listSize), nullptr);
  for (Area& a : areas) {
    for (int e : a.entries) map[static_cast<std::size_t>(listSize == 16 ? e : 2 * e)] = &a;
  }

  const auto wanted = static_cast<long>(seconds * clock);
  long taken = 0;
  while (taken < wanted) {
    now += 82;
    // The buffer due by now, waited for a while in real time (the producer is a thread).
    BufferHandle b = 0;
    for (int tries = 0; (s = GetBuffer(ai, &b)) == kStatusOk && b == 0 && tries < 10000; ++tries) torvi::SleepMs(1);
    if (s != kStatusOk || b == 0) return Fail("acquisition", s != kStatusOk ? s : kStatusGeneralError), 1;
    for (; b != 0; GetBuffer(ai, &b)) {
      std::int16_t* data = nullptr;
      long valid = 0;
      GetBufferPointer(b, &data);
      GetValidSamples(b, &valid);
      for (long k = 0; k < valid; ++k) {
        Area* area = map[static_cast<std::size_t>((taken + k) % listSize)];
        const auto raw = static_cast<std::uint16_t>(data[k]);
        const auto v = static_cast<short>(encoding == kEncodingOffsetBinary ? raw - 0x8000u : raw);
        if (area) area->samples.push_back(v);
      }
      taken += valid;
      PutBuffer(ai, b);
    }
  }
  Stop(ai);
  ReleaseSubsystem(ai);
  TerminateBoard(device);

  for (Area& a : areas) {
    DataSignal signal;
    const auto rate = static_cast<unsigned>(clock / listSize * static_cast<double>(a.entries.size()));
    signal.InitSamples(rate, static_cast<unsigned>(a.samples.size()), a.samples.data());
    signal.SetDescriptor(a.type, a.fullScale, a.unit, nullptr, 0, 32767);
    const std::string path = folder + "/" + a.file;
    if (signal.WriteWSIGFile(path.c_str()) != 0) {
      std::fprintf(stderr, "daq-record: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu samples at %u Hz\n", path.c_str(), a.samples.size(), rate);
  }
  torvi::SetClockSource(nullptr);
  return 0;
}
