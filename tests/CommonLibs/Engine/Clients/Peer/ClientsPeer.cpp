// The peers of the recorder and playback clients: a recorder (started by the client with channel
// codes and switches; in block mode it may pose as the board or the sound-card recorder and feed
// the channels asked for from sample files, see PeerProtocol.h; in an ordinary recording it takes
// the joystick when there is one) and a playback server (started
// bare). Built twice: as torvi_peer_recorder
// and torvi_peer_hear. Each appends one line per event to the log file the environment names and
// behaves as the environment's mode says.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <csignal>
#include <unistd.h>
#include <vector>

#include "CommandLine.h"
#include "DataSignal.h"
#include "FileIo.h"
#include "FileMapping.h"
#include "Joystick.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "PeerProtocol.h"
#include "PlaybackRequest.h"
#include "RecordMap.h"
#include "RecorderCommandLine.h"
#include "RegisteredMessages.h"
#include "SuiteFolders.h"
#include "WindowEndpoint.h"

using namespace torvi::sys;
namespace peer = torvi::test::peer;

namespace {

void Log(const std::string& line) {
  const char* path = std::getenv(peer::kLogVariable);
  if (!path) return;
  std::ofstream(path, std::ios::app) << line << "\n";
}

std::string Mode() {
  const char* mode = std::getenv(peer::kModeVariable);
  return mode ? mode : "";
}

UINT Msg(const char* name) { return RegisterWindowMessage(name); }

void Broadcast(const char* name, WPARAM w = 0, LPARAM l = 0) { MessageBus::PostMessage(HWND_BROADCAST, Msg(name), w, l); }

struct RecorderArgs {
  std::vector<FOURCC> channels;
  int realtime = 0;
  HWND client = 0;
  std::string text;
};

enum class Pose { None, Board, SoundCard };

Pose PoseFromEnvironment() {
  const char* pose = std::getenv(peer::kPoseVariable);
  if (pose && std::string(pose) == "board") return Pose::Board;
  if (pose && std::string(pose) == "soundcard") return Pose::SoundCard;
  return Pose::None;
}

// One channel of a posing recorder's blocks.
struct Feed {
  FOURCC code;
  int perBuffer;
  std::vector<short> source;
  std::size_t position = 0;
};

std::vector<short> ReadSource(FOURCC code) {
  const char* path = std::getenv((peer::kSourceVariablePrefix + RecorderCommandLine::CodeText(code)).c_str());
  std::string bytes;
  std::vector<short> samples;
  if (!path || !torvi::io::ReadAll(path, bytes)) return samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<short>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  }
  return samples;
}

bool Requested(const std::vector<FOURCC>& channels, FOURCC code) {
  return std::find(channels.begin(), channels.end(), code) != channels.end();
}

// The blocks the posed recorder writes for the channels asked for: the board's in its channel-table
// order (only those with a real-time slot); the sound card's "wave", and "wav2" when it records
// two channels, whatever they hold.
std::vector<Feed> PosedFeeds(Pose pose, const std::vector<FOURCC>& channels) {
  std::vector<Feed> feeds;
  if (pose == Pose::Board) {
    for (FOURCC code : {FourCC("wave"), FourCC("wav2"), FourCC("naf "), FourCC("iop "), FourCC("sgp ")}) {
      if (!Requested(channels, code)) continue;
      const bool speech = code == FourCC("wave") || code == FourCC("wav2");
      feeds.push_back({code, speech ? peer::kBoardSpeechSamples : peer::kBoardOtherSamples, {}});
    }
  } else if (pose == Pose::SoundCard) {
    const bool first = Requested(channels, FourCC("wave")) || Requested(channels, FourCC("f0  ")) || Requested(channels, FourCC("int ")) ||
                       Requested(channels, FourCC("glo ")) || Requested(channels, FourCC("wav2"));
    const bool second = Requested(channels, FourCC("wav2")) || (Requested(channels, FourCC("glo ")) && (Requested(channels, FourCC("wave")) ||
                                                        Requested(channels, FourCC("f0  ")) || Requested(channels, FourCC("int "))));
    if (first) feeds.push_back({FourCC("wave"), peer::kSoundCardSamples, {}});
    if (second) feeds.push_back({FourCC("wav2"), peer::kSoundCardSamples, {}});
  }
  for (Feed& feed : feeds) feed.source = ReadSource(feed.code);
  return feeds;
}

// Buffers in block k of the sound-card pose: more than one after a stall.
int BuffersInBlock(Pose pose, int block) {
  const char* stall = std::getenv(peer::kStallVariable);
  int at = 0, buffers = 1;
  if (pose != Pose::SoundCard || !stall || std::sscanf(stall, "%d %d", &at, &buffers) != 2 || at != block) return 1;
  return std::max(1, buffers);
}

// The values script of a posing recorder (see PeerProtocol.h); empty without one.
std::vector<peer::ValueBatch> ReadValueScript() {
  std::vector<peer::ValueBatch> batches;
  const char* path = std::getenv(peer::kValuesVariable);
  if (!path) return batches;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    peer::ValueBatch batch;
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &batch.f0, &batch.intensity, &batch.peak) == 3) batches.push_back(batch);
  }
  return batches;
}

RecorderArgs ParseRecorder(int argc, char** argv) {
  RecorderArgs args;
  std::vector<std::string> list(argv + (argc > 0 ? 1 : 0), argv + argc);
  bool handleNext = false;
  ParseCommandLine(list, {"rtv", "rtb", "minimize", "amdf", "f0egg", "revegg", "rawaero"},
                   [&](const std::string& text, bool isSwitch, bool) {
                     args.text += (args.text.empty() ? "" : " ") + std::string(isSwitch ? "/" : "") + text;
                     if (isSwitch) {
                       if (text == "rtv") args.realtime = 1;
                       if (text == "rtb") args.realtime = 2;
                       handleNext = text == "rtv" || text == "rtb";
                       return;
                     }
                     if (handleNext) {
                       args.client = static_cast<HWND>(std::strtoul(text.c_str(), nullptr, 10));
                       handleNext = false;
                       return;
                     }
                     const FOURCC code = RecorderCommandLine::CodeFromText(text);
                     if (!peer::RecordExtension(code).empty()) args.channels.push_back(code);
                   });
  return args;
}

void Deliver(const RecorderArgs& args) {
  const std::string folder = TemporaryFolder() + "/";
  for (FOURCC code : args.channels) {
    std::vector<short> samples(peer::kRecordSamples);
    for (unsigned i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>((i * 37) % 2000 - 1000);
    DataSignal signal;
    signal.InitSamples(peer::kRecordRate, static_cast<unsigned>(samples.size()), samples.data());
    signal.SetDescriptor(code, 1.0, "", RecorderCommandLine::CodeText(code).c_str(), 0, 32767);
    signal.SetInfo("peer", "[peer]");
    if (signal.WriteWSIGFile((folder + "record." + peer::RecordExtension(code)).c_str()) != 0) Log("writefailed");
  }
  Log("delivered");
  // As the recorders do: the joystick goes back before the program is told.
  torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
  Broadcast("UVOEOA");
}

int Recorder(QCoreApplication& app, int argc, char** argv) {
  const RecorderArgs args = ParseRecorder(argc, argv);
  const std::string mode = Mode();
  const Pose pose = PoseFromEnvironment();
  // The board recorder's single-instance mutex, held for the whole run as the board recorder does.
  std::unique_ptr<NamedMutex> boardRecorder;
  if (pose == Pose::Board) boardRecorder = NamedMutex::Create("KALIMORECORDERMUTEX", true);
  std::vector<Feed> feeds = PosedFeeds(pose, args.channels);
  std::unique_ptr<NamedMutex> realtime;
  std::unique_ptr<FileMapping> map;
  int block = 0;
  auto writeBlock = [&] {
    if (pose == Pose::None && block >= peer::kBlockCount) return;
    ++block;
    if (realtime->Wait(5000) != WaitResult::Acquired) return;
    RecordMapWriter writer(map->Data(), map->Size());
    writer.Begin(static_cast<std::uint32_t>(block));
    if (pose == Pose::None) {
      for (FOURCC code : {FourCC("wave"), FourCC("wav2")}) {
        std::vector<short> samples(peer::kBlockSamples);
        for (int i = 0; i < peer::kBlockSamples; ++i) samples[i] = peer::BlockSample(block, RecordMap::GetRealtimeSlot(code), i);
        writer.AddBlock(code, samples.data(), peer::kBlockSamples);
      }
    }
    const int buffers = BuffersInBlock(pose, block);
    for (Feed& feed : feeds) {
      std::vector<short> samples(static_cast<std::size_t>(feed.perBuffer * buffers));
      for (std::size_t i = 0; i < samples.size(); ++i) {
        if (feed.source.empty()) {
          samples[i] = peer::BlockSample(block, RecordMap::GetRealtimeSlot(feed.code), static_cast<int>(i));
        } else {
          samples[i] = feed.source[feed.position];
          feed.position = (feed.position + 1) % feed.source.size();
        }
      }
      writer.AddBlock(feed.code, samples.data(), static_cast<std::uint32_t>(samples.size()));
    }
    writer.Finish();
    realtime->Release();
    MessageBus::PostMessage(args.client, Msg("TORVIRECORDPOLL"), 0, 0);
  };
  // Values mode: the posed recorder's batches, in its order.
  const std::vector<peer::ValueBatch> script = pose != Pose::None && args.realtime == 1 ? ReadValueScript() : std::vector<peer::ValueBatch>();
  std::size_t nextBatch = 0, posted = 0;
  const UINT poll = Msg("TORVIRECORDPOLL");
  auto postBatch = [&] {
    if (script.empty()) return;
    const peer::ValueBatch& batch = script[nextBatch];
    nextBatch = (nextBatch + 1) % script.size();
    ++posted;
    const WPARAM f0 = peer::PolledValue(batch.f0, 10), intensity = peer::PolledValue(batch.intensity, 100),
                 peak = peer::PolledValue(batch.peak, 1);
    auto post = [&](WPARAM value, FOURCC code) { MessageBus::PostMessage(args.client, poll, value, static_cast<LPARAM>(code)); };
    if (pose == Pose::Board) {
      post(peak, FourCC("wave"));
      post(intensity, FourCC("int "));
      post(f0, FourCC("f0  "));
    } else {
      post(f0, FourCC("f0  "));
      post(intensity, FourCC("int "));
      post(peak, FourCC("wave"));
    }
  };
  const char* pace = std::getenv(peer::kPaceVariable);
  QTimer pacer;
  const bool paced = pose != Pose::None && args.realtime != 0 && pace && std::string(pace) == "timer";
  if (paced) {
    pacer.setInterval(pose == Pose::Board ? peer::kBoardPeriodMs : peer::kSoundCardPeriodMs);
    QObject::connect(&pacer, &QTimer::timeout, [&] {
      if (args.realtime == 1) postBatch();
      else writeBlock();
    });
  }
  // A recorder slow to start (a loaded machine): its window a second after its start.
  if (mode == "late") ::usleep(1000000);
  const UINT bringToTop = Msg("TORVIRECORDBRINGTOTOP"), endPoll = Msg("TORVIRECORDENDPOLL"), go = Msg(peer::kGoMessage),
             next = Msg(peer::kNextMessage), setting = Msg("TORVIRECORDHARDWARESETTING");
  auto window = WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == bringToTop) Log("bringtotop");
    if (msg.message == setting) {
      Log("setting " + std::to_string(msg.wParam) + " " + RecorderCommandLine::CodeText(static_cast<FOURCC>(msg.lParam)));
      // As the sound-card recorder does at the end of its buzzer calibration, at once.
      if (msg.wParam == 5 && static_cast<FOURCC>(msg.lParam) == FourCC("f0  ") && args.realtime != 0)
        MessageBus::PostMessage(args.client, Msg("TORVIRECORDINTENSITYCALIBRATEENDED"), 0, 0);
    }
    if (msg.message == endPoll) {
      Log("endpoll");
      QCoreApplication::exit(0);
    }
    if (msg.message == go && args.realtime == 0) {
      Deliver(args);
      QCoreApplication::exit(0);
    }
    if (msg.message == next && args.realtime == 2 && !paced) writeBlock();
    if (msg.message == next && args.realtime == 1 && !paced) {
      for (WPARAM i = 0; i < std::max<WPARAM>(1, msg.wParam); ++i) postBatch();
      Log("batches " + std::to_string(posted));
    }
  });
  if (!window) return 2;
  // An ordinary recording takes the joystick, as the recorders do; the log tells whether it could.
  if (args.realtime == 0 && torvi::audio::JoystickDeviceCount() > 0) {
    Log(std::string("joystick ") +
        (torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 100, false) ? "1" : "0"));
  }
  Log("start " + args.text);
  // Who to end when a case plays the recorder killed mid-take.
  Log("pid " + std::to_string(::getpid()));
  if (args.realtime == 1 && pose != Pose::None) {
    if (paced) pacer.start();
  } else if (args.realtime == 1) {
    for (int i = 1; i <= peer::kValueCount; ++i) {
      MessageBus::PostMessage(args.client, Msg("TORVIRECORDPOLL"), static_cast<WPARAM>(static_cast<std::uint16_t>(i * 1000 - 5000)),
                              static_cast<LPARAM>(FourCC("f0  ")));
    }
  } else if (args.realtime == 2) {
    realtime = NamedMutex::Create("KALIMORECORDREALTIME", false);
    map = FileMapping::Create("KALIMORECORDMAP", TemporaryFolder() + "/~uvomap.raw", RecordMap::kSize);
    if (!realtime || !map) return 3;
    writeBlock();
    if (paced) pacer.start();
  } else if (mode == "deliver") {
    Deliver(args);
    return 0;
  } else if (mode == "abort") {
    Broadcast("UVOABORTACQ");
    return 0;
  } else if (mode == "die") {
    ::_exit(9);
  }
  return app.exec();
}

int Hear(QCoreApplication& app) {
  auto mutex = NamedMutex::Create("TORVIHEARMUTEX", true);
  if (!mutex || !mutex->IsOwned()) {
    Log("lost");
    return -1;
  }
  // A server slow to start (a loaded machine): its mutex a second before its window.
  if (Mode() == "late") ::usleep(1000000);
  const UINT install = Msg("TORVIMANAGERINSTALL");
  const UINT start = Msg("TORVIHEARSTART"), abort = Msg("TORVIHEARABORT"), poll = Msg("TORVIHEARPOLL"),
             stop = Msg("TORVIHEARSTOP");
  PlaybackRequest request;
  bool playing = false;
  std::uint32_t played = 0;
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // Plays in halves: one poll in the middle, one at the end, then the stop.
    played = std::min<std::uint32_t>(played + static_cast<std::uint32_t>(request.samples.size() / 2),
                                     static_cast<std::uint32_t>(request.samples.size()));
    MessageBus::PostMessage(request.window, poll, 0, static_cast<LPARAM>(played));
    if (played >= request.samples.size()) {
      MessageBus::PostMessage(request.window, stop, 0, 0);
      Log("stopped");
      playing = false;
      timer.stop();
    }
  });
  auto window = WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == start) {
      const std::string path = TemporaryFolder() + "/" + PlaybackRequest::kFileName;
      const bool read = request.Read(path);
      ::unlink(path.c_str());
      if (!read) {
        Log("unreadable");
        return;
      }
      Log("request " + std::to_string(request.window) + " " + std::to_string(request.samples.size()) + " " +
          std::to_string(request.samplingRate) + " " + std::to_string(request.samples.empty() ? 0 : request.samples[0]));
      if (Mode() == "restart") {
        MessageBus::PostMessage(request.window, stop, 0, -1);
        Broadcast("TORVIHEARRESTART");
        Log("restart");
        QCoreApplication::exit(0);
        return;
      }
      playing = true;
      played = 0;
      if (Mode() != "hold") timer.start();
    }
    if (msg.message == install) QCoreApplication::exit(0);
    if (msg.message == abort && playing) {
      timer.stop();
      playing = false;
      MessageBus::PostMessage(request.window, stop, 0, -1);
      Log("aborted");
    }
  });
  if (!window) return 2;
  Log("serving");
  return app.exec();
}

}  // namespace

// A peer never outlives the test that made it start (whatever the test's outcome).
void EndWithTheTest(QCoreApplication& app) {
  const char* text = std::getenv(peer::kParentVariable);
  const pid_t parent = text ? static_cast<pid_t>(std::atoi(text)) : 0;
  if (parent <= 0) return;
  auto* timer = new QTimer(&app);
  QObject::connect(timer, &QTimer::timeout, [parent] {
    if (::kill(parent, 0) != 0) ::_exit(0);
  });
  timer->start(200);
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  EndWithTheTest(app);
#ifdef TORVI_PEER_HEAR
  constexpr bool kServer = true;
#else
  constexpr bool kServer = false;
#endif
  return kServer ? Hear(app) : Recorder(app, argc, argv);
}
