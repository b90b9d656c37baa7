// Timbrix /p on a document: the PDF it writes holds the values of its result tables over the
// document's analysis zone, computed without any dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <cstdlib>
#include <memory>
#include <string>

#include "DataExperiment.h"
#include "LibPatientInfo.h"
#include "PrintedVoice.h"
#include "TestHome.h"
#include "TimbrixMeasures.h"
#include "VoiceSignals.h"

namespace {

// Runs the built programs through a shell and checks what they leave behind: the text of a printed
// PDF against measures computed here over the same zone, the exit status and errors of prints that
// fail, and the sample generator's stated figures against the synthetic voice. The helpers capture
// a command's output or its errors and status, and read and write whole files so that damaged
// copies of a recording can be made. The tests find the programs through TORVI_BIN and skip when
// they are not there.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // The exit status is dropped here, which is why RunCommand has the shell print it into the
  // output instead.
  pclose(pipe);
  return out;
}

bool Exists(const std::string& path) { return std::system(("test -x '" + path + "'").c_str()) == 0; }

// Runs a shell command: its exit status and what it wrote on standard error.
struct CommandRun {
  // Stays -1 when no status could be read back, a value no shell reports, so it cannot pass for a
  // real exit.
  int status = -1;
  std::string errors;
};
CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  const std::string marker = "exit status ";
  // The order of the redirections matters: standard error is first pointed at the pipe, then
  // standard output is thrown away; the other way round both would be lost. The braces apply this
  // to the whole command, while the echo stays outside them and reaches the pipe.
  run.errors = Output("{ " + command + " ; } 2>&1 >/dev/null; echo " + marker + "$?");
  // Searched from the end, since the command's own errors come first and might hold the same
  // words. From "no display\nexit status 2\n" the status is 2 and the errors keep "no display\n".
  const std::size_t at = run.errors.rfind(marker);
  if (at == std::string::npos) return run;
  run.status = std::atoi(run.errors.c_str() + at + marker.size());
  run.errors.erase(at);
  return run;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before a program is started on it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(TimbrixPrint, PdfHoldsTheTableValues) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Timbrix";
  if (bin == nullptr || !Exists(program) || std::system("command -v pdftotext >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the program or pdftotext is not built here";

  const std::string folder = torvi::test::MakeTempFolder();
  const std::string recording = folder + "/vowel.wsig", pdf = folder + "/vowel.pdf";
  const std::string document = folder + "/vowel.kta";
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  auto speech = torvi::test::SpeechSignal(voice);
  ASSERT_EQ(speech->WriteWSIGFile(recording.c_str()), 0);
  // Centres a 1000 ms zone in the recording: a duration of 3000 ms would give 1000 to 2000. The
  // same start goes into the document and into ComputeResults below, so both sides measure the
  // same stretch.
  const float s = speech->GetDuration() / 2 - 500;
  DataExperiment keys;
  keys.SetFloat("CURSORPOS", s);
  keys.SetFloat("CURSORDURATION", 1000);
  ASSERT_TRUE(keys.Save(document.c_str()));

  const std::string printed = Output("'" + program + "' /p '" + document + "' '" + pdf + "' 2>/dev/null");
  EXPECT_NE(printed.find(pdf), std::string::npos);
  // The "-" sends the extracted text to standard output, where Output can collect it.
  const std::string text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  ASSERT_FALSE(text.empty());

  // The same measures over the document's zone.
  // F0 is derived in the register printing uses when none was ever chosen.
  std::unique_ptr<DataSignal> f0(
      TimbrixMeasures::DeriveF0Signal(*speech, HighestF0OfRegister(kDefaultF0Register), nullptr));
  std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
  ASSERT_TRUE(f0 && intensity);
  TimbrixMeasures measures;
  measures.SetSignals(speech.get(), f0.get(), intensity.get(), nullptr, nullptr);
  ASSERT_EQ(measures.AnalysePeriods(), 0);
  measures.ComputeCycleNoise();
  TimbrixResults r;
  measures.ComputeResults(s, 1000, 1024, r);
  // Each value is formatted with its table's own format, so the text searched for is rounded as
  // the table rounds it; the index into the format table and into the results must match.
  for (const std::string& value : {FormatMeasure(kF0Table[0].format, r.f0[0]),
                                   FormatMeasure(kF0Table[5].format, r.f0[5]),
                                   FormatMeasure(kIntensityTable[3].format, r.intensity[3]),
                                   FormatMeasure(kNoiseTable[0].format, r.noise[0])})
    EXPECT_NE(text.find(value), std::string::npos) << value;
  EXPECT_NE(text.find("Analysis zone ["), std::string::npos);
  EXPECT_NE(text.find("Noise analysis ["), std::string::npos);
  EXPECT_NE(text.find("Radar diagram"), std::string::npos);

  // Without a PDF named, the pages go beside the document.
  const std::string beside = Output("'" + program + "' /p '" + recording + "' 2>/dev/null");
  EXPECT_NE(beside.find(folder + "/vowel.pdf"), std::string::npos) << beside;
  std::system(("rm -rf '" + folder + "'").c_str());
}

// Every way a headless print can fail ends with a non-zero status and its reason on standard
// error; so does a window asked for where there is no display.
TEST(TimbrixPrint, FailuresSayWhyAndExitNonZero) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Timbrix";
  if (bin == nullptr || !Exists(program)) GTEST_SKIP() << "the program is not built here";

  const std::string folder = torvi::test::MakeTempFolder();
  const std::string good = folder + "/vowel.wsig";
  auto speech = torvi::test::SpeechSignal(torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel()));
  ASSERT_EQ(speech->WriteWSIGFile(good.c_str()), 0);
  const std::vector<char> bytes = ReadAll(good);
  // Halving a very small file might cut its descriptors instead of its samples.
  ASSERT_GT(bytes.size(), 1000u);
  // Cut in the middle of its samples.
  WriteAll(folder + "/cut.wsig", std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2));
  // The same recording whose descriptors give a sampling rate of 0.
  std::vector<char> zeroRate = bytes;
  const std::uint32_t count = speech->GetSampleCount(), rate = speech->GetSamplingRate();
  int patched = 0;
  // Steps one byte at a time because the descriptors may start at any offset. Writing the bound as
  // i + 8 <= size keeps the eight-byte read inside the buffer without an unsigned subtraction.
  for (std::size_t i = 0; i + 8 <= zeroRate.size(); ++i) {
    std::uint32_t pair[2];
    std::memcpy(pair, &zeroRate[i], 8);
    // A descriptor is recognised by its sample count followed directly by its rate; only the
    // second four bytes are cleared, so the count stays true.
    if (pair[0] == count && pair[1] == rate) {
      std::memset(&zeroRate[i + 4], 0, 4);
      ++patched;
    }
  }
  // Without a match the copy would be an intact recording and the zero-rate case would prove
  // nothing.
  ASSERT_GE(patched, 1);
  WriteAll(folder + "/zero-rate.wsig", zeroRate);

  const std::string p = "'" + program + "'";
  struct Case {
    const char* name;
    std::string command;
    int status;
    std::string reason;
  };
  // Status 2 goes with a missing document argument or an unusable display, status 1 with a file
  // that cannot be read or written.
  const Case cases[] = {
      {"no document", p + " /p", 2, "no document to print"},
      {"missing signal", p + " /p '" + folder + "/none.wsig'", 1, "not found"},
      {"cut signal", p + " /p '" + folder + "/cut.wsig'", 1, "File Open"},
      {"zero rate", p + " /p '" + folder + "/zero-rate.wsig'", 1, "File Open"},
      {"unwritable PDF", p + " /p '" + good + "' '" + folder + "/no/such/folder/out.pdf'", 1,
       "cannot write " + folder + "/no/such/folder/out.pdf: No such file or directory"},
      {"no display", "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " + p + " '" + good + "'", 2,
       "no display"},
      {"display that cannot be opened", "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:4095 " + p + " '" + good + "'",
       2, "cannot open display :4095"},
  };
  // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
  for (const Case& c : cases) {
    const CommandRun run = RunCommand(c.command);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << c.name << "\n" << run.errors;
  }
  // A display that cannot be opened does not abort the print either.
  const CommandRun print = RunCommand("env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:4095 " + p + " /p '" + good + "' '" +
                               folder + "/out.pdf'");
  EXPECT_EQ(print.status, 0) << print.errors;
  std::system(("rm -rf '" + folder + "'").c_str());
}

// The demo's sample states the truth in the tables' own measures, and its document names the
// patient the file dialog shows.
TEST(TimbrixPrint, TheSampleStatesItsTruthInTheTablesMeasuresAndCarriesItsPatient) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/timbrix-sample";
  if (bin == nullptr || !Exists(program)) GTEST_SKIP() << "the sample generator is not built here";
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string said = Output("'" + program + "' '" + folder + "/demo.kta'");
  for (const char* measure : {"jitter ratio", "jitter factor", "absolute shimmer", " dB, HNR"})
    EXPECT_NE(said.find(measure), std::string::npos) << measure << " in: " << said;
  EXPECT_EQ(said.find("shimmer %"), std::string::npos) << "no measure the tables lack";
  // The figures are the zone's truth.
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  torvi::test::PrintedReading truth;
  // The zone is centred, half its length to each side of the voice's middle, and the printed
  // figures must come from that same stretch to match.
  const double start = voice.DurationMs() / 2 - torvi::test::kStandardZoneMs / 2;
  torvi::test::TruthInZone(voice, start, torvi::test::kStandardZoneMs, truth);
  char expected[64];
  // The doubled percent sign prints one: a jitter of 0.5 gives "jitter factor 0.50 %". Two
  // decimals must agree with what the generator prints, as the search is for exact text.
  std::snprintf(expected, sizeof expected, "jitter factor %.2f %%", truth.trueJitter);
  EXPECT_NE(said.find(expected), std::string::npos) << said;
  std::snprintf(expected, sizeof expected, "absolute shimmer %.2f dB", truth.trueShimmerDb);
  EXPECT_NE(said.find(expected), std::string::npos) << said;

  LibPatientInfo patient;
  // Loading the document fills the patient object passed in, which the checks below then read.
  DataExperiment document((folder + "/demo.kta").c_str(), &patient);
  EXPECT_STREQ(patient.GetName(), "SAMPLE");
  EXPECT_STREQ(patient.GetFirstName(), "Demo");
  std::system(("rm -rf '" + folder + "'").c_str());
}
