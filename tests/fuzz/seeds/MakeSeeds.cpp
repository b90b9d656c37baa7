// Writes the seeds of the fuzz corpora, each a small valid input made by the suite's own writers
// or by the test fixtures: fuzz-seeds <corpus folder>. Inputs that once crashed a reader are kept
// beside them by hand (see tests/fuzz/README.md).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DataExperiment.h"
#include "DataRichSignal.h"
#include "DataSignal.h"
#include "DataWsig.h"
#include "FuzzSupport.h"
#include "LibRecorderClaim.h"
#include "IniFile.h"
#include "JoystickFifo.h"
#include "LibPatientInfo.h"
#include "MeasureTakes.h"
#include "PlaybackRequest.h"
#include "RecordMap.h"
#include "RecorderCommandLine.h"
#include "RegistryKey.h"
#include "ResourceTable.h"
#include "WsigFixtures.h"

namespace fs = std::filesystem;
using torvi::test::Bytes;

namespace {

// Set by main before the seed functions run; Put builds every output path from it.
fs::path g_root;
// Counts failed writes, both of seeds and of the intermediate file that Written uses. Work goes on
// after a failure, and main turns a count above zero into exit status 1.
int g_failures = 0;

// The target's name is the corpus subfolder, made when it is not there yet, and the file name gets
// the prefix "seed-": target "chunk_tree" with name "nested-lists" gives
// chunk_tree/seed-nested-lists under the root. A failed write is only counted, so the later seeds
// are still made, while a folder that cannot be created throws.
void Put(const char* target, const char* name, const Bytes& bytes) {
  const fs::path folder = g_root / target;
  fs::create_directories(folder);
  if (!torvi::test::WriteFile((folder / (std::string("seed-") + name)).string(), bytes)) ++g_failures;
}

// The characters are stored as they are, with no terminator added and line ends unchanged, so the
// "\r\n" in a seed's literal reaches the file as two bytes.
void Put(const char* target, const char* name, const std::string& text) { Put(target, name, Bytes(text.begin(), text.end())); }

// A file written by one of the suite's writers, taken as bytes.
template <typename Write>
Bytes Written(Write write) {
  // Every call uses this same path, so the bytes are read back before the next writer replaces the
  // file. The callable must answer true on success; the writers differ in what they return (0 for
  // WriteWSIGFile, 1 for Save), so each lambda does its own comparison.
  const std::string path = torvi::fuzz::FuzzHome() + "/seed.bin";
  if (!write(path.c_str())) ++g_failures;
  return torvi::test::ReadFile(path);
}

// Builds a signal at rate 1000 with one channel of codes. The caller owns the result and must
// delete it. The order of zero, fullScale and range here is not that of SetDescriptor, which takes
// the range first.
DataSignal* Signal(FOURCC type, short zero, short fullScale, double range, const std::vector<short>& codes) {
  auto* signal = new DataSignal;
  signal->InitSamples(1000, static_cast<unsigned>(codes.size()), codes.data());
  signal->SetDescriptor(type, range, "u", "seed", zero, fullScale);
  // The sample width follows from full scale: 4095 gives 12 bits, any other value, such as 32767,
  // gives 16.
  signal->SetAcqDescriptor(1, 0, 1, static_cast<LONG>(codes.size()), 1000, fullScale == 4095 ? 12 : 16);
  signal->SetInfo("seed", "[DOE][JOHN][1][45][a][seed][k;]");
  return signal;
}

// Builds four kinds of signal, attaches the tables each kind carries, and writes them first as
// WSIG and then, for two of them, as WAVE. The tables must be set before the first write, and the
// signals must live until the last one.
void SignalSeeds() {
  std::vector<short> voice;
  for (const auto s : torvi::test::MakeVoiceSamples(48, 1000, 120, 20000, 7)) voice.push_back(s);
  // 2047 is the zero code passed below, so the contour has two runs of values, four and two points
  // long, with zeros around them. From 2047 to full scale 4095 are 2048 codes, equal to the range
  // given, so 2167 lies 120 units above zero, the same 120 as in the first pitch period.
  std::vector<short> f0 = {2047, 2047, 2167, 2168, 2169, 2170, 2047, 2047, 2200, 2201, 2047, 2047};
  // The name becomes part of the file name. The order of the entries matters, because the tables
  // below are attached by index: 1 is the F0 contour, 2 the "eggw" signal and 3 the "int " signal.
  struct Seed {
    const char* name;
    DataSignal* signal;
  } seeds[] = {
      {"wsig-wave", Signal(FourCC("wave"), 0, 32767, 2.5, voice)},
      {"wsig-f0", Signal(FourCC("f0  "), 2047, 4095, 2048, f0)},
      {"wsig-eggw", Signal(FourCC("eggw"), 0, 32767, 1, voice)},
      {"wsig-int", Signal(FourCC("int "), 2047, 4095, 120, f0)},
  };
  // The second entry starts at 8.3, where the first one ends, and has zeros after its first two
  // fields, so the table holds both a filled and an empty entry.
  const PitchPeriod periods[] = {{0, 8.3f, 120, 0.5f, 4}, {8.3f, 12, 0, 0, 0}};
  seeds[1].signal->SetPitchPeriods(periods, 2);
  seeds[1].signal->SetPitchSource(1, 1);
  const EggCycle cycles[] = {{0, 8.3f, 120, 1, 4, 9, 0.4f}};
  seeds[2].signal->SetEggCycles(cycles, 1);
  seeds[3].signal->SetIntensityCalibration(94, 1000);
  for (const Seed& seed : seeds) {
    const Bytes wsig = Written([&](const char* path) { return seed.signal->WriteWSIGFile(path) == 0; });
    // The same bytes serve two corpora, since a WSIG file is input both for the signal reader and
    // for the chunk tree underneath it.
    Put("signal_file", seed.name, wsig);
    Put("chunk_tree", seed.name, wsig);
  }
  // An F0 contour without its pitch table, which the programs then build.
  DataSignal* bare = Signal(FourCC("f0  "), 2047, 4095, 2048, f0);
  Put("signal_file", "wsig-f0-no-table", Written([&](const char* path) { return bare->WriteWSIGFile(path) == 0; }));
  // The braces copy the two structs but not the signals, so the copies share pointers with the
  // array and must not be deleted here.
  for (const Seed& seed : {seeds[0], seeds[1]}) {
    const Bytes wave = Written([&](const char* path) { return seed.signal->WriteWaveFile(path, 1) == 0; });
    Put("signal_file", (std::string(seed.name) + "-as-wave").c_str(), wave);
    Put("chunk_tree", (std::string(seed.name) + "-as-wave").c_str(), wave);
  }
  // No signal is used after this point; the loops above were the last to write them.
  for (const Seed& seed : seeds) delete seed.signal;
  delete bare;
  const std::vector<std::vector<std::int32_t>> frames = {{0, 1}, {100, -100}, {-200, 200}, {300, 3}};
  // 8-bit WAVE samples are unsigned with 128 as the middle, so this file has its own values from 0
  // to 255 instead of the shared frames, which contain negative ones.
  Put("signal_file", "wave-8bit-stereo", torvi::test::WaveFile(8, 8000, {{0, 1}, {100, 2}, {255, 3}, {128, 4}}));
  Put("signal_file", "wave-16bit-stereo", torvi::test::WaveFile(16, 8000, frames));
  Put("signal_file", "wave-24bit-stereo", torvi::test::WaveFile(24, 8000, frames));
  Bytes codes;
  // The codes repeat every five samples: 2047, 2147, 2247, 2347, 2447, then 2047 again at i = 5.
  for (int i = 0; i < 16; ++i) torvi::test::PutU16(codes, static_cast<std::uint32_t>(2047 + 100 * (i % 5)));
  Put("signal_file", "old-file", torvi::test::OldFile({}, codes));
  // Chunks of odd size with their pad byte, as other programs write them, and without.
  const std::vector<torvi::test::OddChunkWave> odd = torvi::test::OddChunkWaves();
  for (std::size_t i : {std::size_t{1}, std::size_t{3}, std::size_t{5}}) {
    // The fixture's index is kept in the name, so a failing seed can be traced back to its entry.
    const std::string name = "wave-odd-chunks-" + std::to_string(i);
    Put("signal_file", name.c_str(), odd[i].file);
    Put("chunk_tree", name.c_str(), odd[i].file);
  }
  // The parentheses in Bytes(8, 1) give eight bytes of value 1; braces would give the two bytes 8
  // and 1.
  Put("chunk_tree", "nested-lists", torvi::test::NestedContainers("WSIG", 4, "nest", torvi::test::Chunk("data", Bytes(8, 1))));
}

// The editor's files go to the corpus of its reader and to that of its converter.
template <typename Contents>
void PutEditor(const char* name, const Contents& contents) {
  // Contents may be text or bytes; the template lets overload resolution pick the matching Put.
  Put("editor_signal_file", name, contents);
  Put("editor_convert", name, contents);
}

// The files the RIFF editor reads besides RIFF files, written by its own text writer or laid out
// by the fixtures.
void EditorSeeds() {
  std::vector<short> voice;
  for (const auto s : torvi::test::MakeVoiceSamples(24, 8000, 120, 20000, 11)) voice.push_back(s);
  chunkel::DataRichSignal signal;
  signal.SetSamples(8000, static_cast<DWORD>(voice.size()), voice.data());
  signal.SetComment("[DOE][JOHN][1][45][a][seed][k;]");
  signal.SetName("seed");
  PutEditor("text-int", Written([&](const char* path) { return signal.Write(path, FourCC("TXTI")) == 1; }));
  // The same signal is written again, so this seed differs from text-int only in its comment and
  // in the number format.
  signal.SetComment("free text, with commas, three");
  PutEditor("text-float", Written([&](const char* path) { return signal.Write(path, FourCC("TXTF")) == 1; }));
  // Covers a negative value, a blank line between values, and 40000, which is above the 32767 a
  // signed 16-bit sample can hold.
  PutEditor("text-headerless", std::string("12\r\n-3\r\n\r\n40000\r\n"));
  torvi::test::TapeHeaderFields tape;
  tape.rate = 22050;
  Bytes codes;
  // Going through uint16_t keeps a negative sample within 16 bits: -2 is passed as 65534.
  for (short s : voice) torvi::test::PutU16(codes, static_cast<std::uint16_t>(s));
  PutEditor("tape-track", torvi::test::TapeTrackFile(tape, codes));
  torvi::test::OldHeaderFields old;
  old.typeIndex = 8;
  PutEditor("old-file-epg", torvi::test::OldFile(old, codes));
  PutEditor("wave", torvi::test::WaveFile(16, 8000, {{1}, {-2}, {3}}));
  PutEditor("wave-stereo-8bit", torvi::test::WaveFile(8, 8000, {{1, 200}, {128, 0}, {255, 3}}));
  // 400000 needs more than 16 bits but fits in 24, so the upper byte of a sample matters here.
  PutEditor("wave-24bit-3ch", torvi::test::WaveFile(24, 8000, {{1, -2, 3}, {400000, 5, -6}}));
  PutEditor("wsig-suite-golden", torvi::test::GoldenWsig());
  PutEditor("wave-odd-chunks-padded", torvi::test::OddChunkWaves()[3].file);
  chunkel::DataWsig wsig;
  wsig.SetSamples(8000, static_cast<DWORD>(voice.size()), voice.data());
  wsig.SetComment("DOE, JOHN, 45, 1");
  PutEditor("wsig-editor", Written([&](const char* path) { return wsig.Save(path, FourCC("WSIG"), 0) == 1; }));
  // Raw samples, whichever byte order and width the converter is told they have.
  Put("editor_convert", "raw-samples", codes);

  // The digital tape program's own reading of its tracks: a recording, a header alone, a header
  // cut short and a track ending on half a sample.
  Put("tape_track", "track", torvi::test::TapeTrackFile(tape, codes));
  Put("tape_track", "header-only", torvi::test::TapeTrackFile(tape, {}));
  Bytes cut = torvi::test::TapeTrackFile(tape, {});
  // Keeps just the first 19 bytes of the file that holds a header and no samples.
  cut.resize(19);
  Put("tape_track", "cut-header", cut);
  Bytes odd = codes;
  // The codes are two bytes each, so one more byte leaves half a sample at the end.
  odd.push_back(0x7F);
  Put("tape_track", "odd-size", torvi::test::TapeTrackFile(tape, odd));
}

void TextSeeds() {
  DataExperiment experiment;
  experiment.SetString("SUBJECT", "[DOE][JOHN][1][45][a][seed][k;]");
  experiment.SetFloat("F0Mean", 121.5f);
  experiment.SetInt("Zone", 3);
  Put("experiment_file", "experiment", Written([&](const char* path) { return experiment.Save(path) == 1; }));

  // A voice range profile as the program saves it, and values on the edges of what it reads.
  DataExperiment profile;
  profile.SetString("SUBJECT", "[DOE][JANE][2][30][sung][seed][]");
  profile.SetString("f1", "40.000000,41.000000");
  profile.SetString("f220", "62.000000,81.000000");
  profile.SetString("f1999", "110.000000,110.000000");
  // These two keys lie one step outside the pair f1 and f1999 above.
  profile.SetString("f0", "60.000000,70.000000");
  profile.SetString("f2000", "60.000000,70.000000");
  profile.SetString("f300", "nan,70");
  // 1e39 is beyond the largest float, about 3.4e38, and the blanks test how the numbers are
  // trimmed. The neighbours hold a "nan" and a semicolon in place of the comma.
  profile.SetString("f301", " 1e39 , 70 ");
  profile.SetString("f302", "70;80");
  Put("phonetogram_document", "profile", Written([&](const char* path) { return profile.Save(path) == 1; }));
  Put("phonetogram_document", "value", std::string("62.500000,81.250000"));

  // A rhinomanometry document of the generated nose, cut to a few points per nostril.
  torvi::test::RhinoSample nose = torvi::test::MakeRhinoSample(1);
  nose.right.resize(12);
  nose.left.resize(12);
  Put("rhino_document", "nose", Written([&](const char* path) { return torvi::test::WriteRhinoDocument(nose, path); }));
  DataExperiment odd;
  odd.SetString("SUBJECT", "[DOE][JOHN][1][45][a][seed][k;]");
  // The count claims two billion points while only L0 to L2 exist, so a reader that trusts it
  // would loop or allocate far beyond the data. CNTRIGHT below is negative, with no points at all.
  odd.SetInt("CNTLEFT", 2000000000);
  odd.SetString("L0", "-1.5,2.25");
  odd.SetString("L1", "nan,1");
  odd.SetString("L2", "3;4");
  odd.SetInt("CNTRIGHT", -3);
  odd.SetFloat("REFERENCE", -150);
  Put("rhino_document", "odd-keys", Written([&](const char* path) { return odd.Save(path) == 1; }));

  DataExperiment prosody;
  prosody.SetInt("TARGETS", 4);
  // The targets are out of order, 2500 before 500. The third has "nan" as its first number, and
  // the fourth has a leading blank and no decimals.
  prosody.SetString("targ0", "2500.000000,130.000000");
  prosody.SetString("targ1", "500.000000,120.500000");
  prosody.SetString("targ2", "nan,200");
  prosody.SetString("targ3", " 1500,170");
  prosody.SetFloat("CURSORPOS", 300);
  prosody.SetFloat("CURSORDURATION", 3400);
  Put("prosody_targets", "document", Written([&](const char* path) { return prosody.Save(path) == 1; }));

  LibPatientInfo patient("Doe", "John", 1, 45, "vowel a", "seed", "k1;k2");
  Put("patient_text", "bracket", std::string(patient.ToString()));
  Put("patient_text", "old-comma-form", std::string("vowel a\nDOE,JOHN,M,45,seed"));

  torvi::sys::ResourceTable resources;
  // Seven fields separated by line feeds, as in an MFC document template string. The second is
  // empty, so a split must keep empty fields for ".kul" to stay the fifth.
  resources.Add(torvi::sys::ResourceTable::kString, "128",
                "EGG Assessment\n\nGlottra\nEGG files (*.kul)\n.kul\nGlottra.Document\nGlottra Document");
  // Just the eight-byte PNG signature, with no image behind it. It puts a byte above 127 and both
  // line-end characters into a value that the table has to store as text.
  resources.Add(torvi::sys::ResourceTable::kIcon, "128", std::string("\x89PNG\r\n\x1a\n", 8));
  Put("program_resources", "template-and-icon", resources.Format());
  torvi::sys::ResourceTable plain;
  plain.Add(torvi::sys::ResourceTable::kString, "128", "One line without a file type");
  Put("program_resources", "one-line", plain.Format());

  torvi::sys::IniFile ini;
  ini.Set("Settings", "Counter", "12");
  ini.Set("Settings", "Name", "\"quoted value\"");
  ini.Set("Patient", "Current", "[DOE][JOHN][1][45][a][][]");
  // The comment line is put in front by hand, so the reader meets it before the first section.
  Put("profile_file", "profile", "; comment\r\n" + ini.Format());

  torvi::sys::RegistryKey root;
  auto* kalimo = root.CreatePath(torvi::sys::SplitKeyPath("Software\\Torvi\\Kalimo"));
  // Quotes and a line end inside the value have to survive the text form of the hive.
  kalimo->SetValue("PathApplications", torvi::sys::RegistryValue::String("/opt/torvi \"bin\"\r\n"));
  kalimo->SetValue("Uvo2Recorder", torvi::sys::RegistryValue::Dword(1));
  kalimo->SetValue("", torvi::sys::RegistryValue::String("default"));
  // The second name is a\b[%]. It goes straight to FindOrCreate, not through SplitKeyPath, so its
  // backslash is part of one key's name.
  kalimo->FindOrCreate("Sessions")->FindOrCreate("a\\b[%]")->SetValue("x", torvi::sys::RegistryValue::Dword(7));
  Put("registry_hive", "hive", root.FormatHive());

  RecorderCommandLine line;
  line.recorderPath = "/opt/torvi/bin/Uvo2Recorder";
  line.channels = {{FourCC("wave"), 1}, {FourCC("f0  "), 0}, {FourCC("naf "), 1}};
  line.mode = RecorderCommandLine::kRealtimeBlocks;
  line.window = 42;
  Put("recorder_command_line", "blocks", line.Build());
  // The same object is changed from seed to seed, so the path, channels and window carry over.
  line.firstGeneration = true;
  line.mode = RecorderCommandLine::kRealtimeValues;
  Put("recorder_command_line", "first-generation", line.Build());
  // The board recorder reads the same lines back, and its own switches.
  Put("capturo_command_line", "first-generation", line.Build());
  // Must be reset, or this line too would be built in the first-generation form.
  line.firstGeneration = false;
  line.mode = RecorderCommandLine::kRealtimeBlocks;
  // Mixes slash and dash switches in different cases, one followed by a number, and ends with a
  // path whose leading slash looks like a switch.
  Put("capturo_command_line", "blocks", line.Build() + " /rtv 43 /f0egg -RAWAERO /amdf /revegg /home/x");
  Put("capturo_command_line", "stand-alone", std::string("\"/opt/torvi/bin/Capturo\" /minimize"));
  Put("capturo_command_line", "print-refused", std::string("\"/opt/torvi/bin/Capturo\" /p file.kta out.pdf"));
  // The note that names who holds a recorder's claim.
  Put("recorder_claim_note", "live",
      LibRecorderClaim::NoteText({"Capturo", "Bandolo", LibRecorderClaim::Use::Live}));
  Put("recorder_claim_note", "recording",
      LibRecorderClaim::NoteText({"Tapiro", "Timbrix", LibRecorderClaim::Use::Recording}));
}

void BinarySeeds() {
  // The writer fills this buffer in place. The seed is the whole 512 bytes, including the zeros
  // after the last block, and is stored only after Finish.
  Bytes map(512, 0);
  RecordMapWriter writer(map.data(), map.size());
  const short samples[] = {1, -2, 3, -4, 5};
  writer.Begin(1234);
  writer.AddBlock(FourCC("wave"), samples, 5);
  writer.AddBlock(FourCC("naf "), samples, 3);
  writer.Finish();
  Put("record_map", "two-blocks", map);

  const std::vector<unsigned char> request = PlaybackRequest::Encode(7, -3, 44100, samples, 5);
  Put("playback_request", "request", Bytes(request.begin(), request.end()));

  // Selector records: a probe from another process, its answer, the acquisition messages.
  Bytes messages;
  for (std::uint8_t selector : {0x00, 0x01, 0x11, 0x21, 0x02, 0x03, 0x40}) {
    messages.push_back(selector);
    // Each of the two bits, when set, leaves out one 32-bit word. Selector 0x01 is followed by
    // both, 9 bytes in all; 0x11 by 4243 alone and 0x21 by 4242 alone, 5 bytes each.
    if (!(selector & 0x10)) torvi::test::PutU32(messages, 4242);
    if (!(selector & 0x20)) torvi::test::PutU32(messages, 4243);
  }
  Put("message_parser", "handshake", messages);

  // Polls of the joystick device: two presses, a release, then an initial-state record, an axis
  // and a part record.
  using torvi::test::JoystickFifo;
  Bytes polls;
  for (const std::string& poll :
       {JoystickFifo::Record(1, true) + JoystickFifo::Record(2, true), JoystickFifo::Record(1, false),
        JoystickFifo::Record(3, true, JoystickFifo::kButton | JoystickFifo::kInit) +
            JoystickFifo::Record(1, true, JoystickFifo::kAxis) + JoystickFifo::Record(4, true).substr(0, 5)}) {
    // One length byte precedes each poll, so where one read ends and the next begins survives in
    // the flat input. A poll must therefore stay within 255 bytes. The third ends five bytes into
    // its last record.
    polls.push_back(static_cast<std::uint8_t>(poll.size()));
    polls.insert(polls.end(), poll.begin(), poll.end());
  }
  Put("joystick_events", "polls", polls);
}

}  // namespace

// Exit status 2 means wrong usage, 1 that some write failed, 0 that all seeds were written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz-seeds <corpus folder>\n");
    return 2;
  }
  g_root = argv[1];
  SignalSeeds();
  EditorSeeds();
  TextSeeds();
  BinarySeeds();
  if (g_failures) std::fprintf(stderr, "fuzz-seeds: %d seeds could not be written\n", g_failures);
  return g_failures ? 1 : 0;
}
