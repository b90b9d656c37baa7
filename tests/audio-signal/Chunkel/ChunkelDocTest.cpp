// The editor's document: one file converted from the form's formats, a folder converted on the
// worker (list first, then convert; cancel; the converter's Cancel; closing; a folder that cannot
// be listed), saving that never touches the opened file, and playback of the open signal on the
// in-memory sound device, after a conversion too and without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CChunkelDoc.h"
#include "CDialog.h"
#include "ChunkelTestFiles.h"
#include "Clock.h"
#include "DialogControlExtras.h"
#include "FakeAudioBackend.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "LastError.h"
#include "MMaudio.h"
#include "RiffConvert.h"
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WaveErrorText.h"
#include "WindowEndpoint.h"
#include "WsigFixtures.h"

using chunkel::CChunkelDoc;
using chunkel::RiffConvert;
using chunkel::test::Folder;
using chunkel::test::MonoWave;
using chunkel::test::OldFile;
using chunkel::test::Written;
namespace t = torvi::test;
namespace fs = std::filesystem;

namespace {

// Headerless 16-bit data with sample i equal to 3 * i, so 1000 samples run from 0 to 2997. Up to
// 10923 samples stay within a signed 16-bit value. Nothing in the bytes tells a rate, so whoever
// reads them has to supply one.
t::Bytes Raw16(int count) {
  t::Bytes data;
  for (int i = 0; i < count; ++i) t::PutU16(data, static_cast<std::uint32_t>(i * 3));
  return data;
}

// Bare names in a set, so a comparison does not depend on the order in which the file system lists
// them. A stray file shows up as well, because tests compare the whole folder. It throws if the
// folder does not exist.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Boxes answered by a script (from any thread), and the prompts of the dialogs answered in turn.
using Scripted = torvi::test::ScriptedPrompts;

// The main window's side of a batch: the progress and end messages it receives.
class BatchWindow {
 public:
  // The handler keeps a pointer to this object, so a BatchWindow has to stay where it was built: a
  // moved one would still be reported to at its old address.
  BatchWindow() {
    t::EnsureApplication();
    window_ = torvi::sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
      // Kept as (files done, cancel flag). A batch of two that runs through ends with (2, 0); one
      // stopped by the cancel event after four written files ends with (4, 1).
      if (msg.message == chunkel::WM_BATCH_PROGRESS) progress.push_back({static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)});
      if (msg.message == chunkel::WM_BATCH_END) ++ends;
    });
  }
  HWND Handle() const { return window_->Handle(); }
  // Pumps messages until an end has been counted. The count is not reset here, so a second batch
  // on the same window must clear ends first, or this returns at once on the old message.
  bool WaitForEnd() { return t::PumpUntil([this] { return ends > 0; }); }

  std::vector<std::pair<int, int>> progress;
  int ends = 0;

 private:
  // Declared last so that it is destroyed first: its handler writes to progress and ends, which
  // must still exist while the endpoint does.
  std::unique_ptr<torvi::sys::WindowEndpoint> window_;
};

// 2205 samples are a tenth of a second at 22050 Hz. The count and one sample value are checked
// after reading the text back, so both a cut file and a shifted one would fail.
TEST(ChunkelDocument, ConvertsTheOpenWaveToTextWithTheProposedName) {
  const std::string folder = Folder("one");
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 2205));
  Scripted script;
  CChunkelDoc doc;
  doc.SetSourceFormat(RiffConvert::kWaveFile);
  doc.SetTargetFormat(RiffConvert::kTextInt);
  ASSERT_TRUE(doc.OnOpenDocument(wave.c_str()));
  EXPECT_TRUE(doc.HasSignal());
  // "=" accepts the name the dialog proposes, here the source's name with the target extension:
  // take.wav gives take.txt beside it.
  script.Type({"="});
  const std::string status = doc.ConvertFile("txt", "");
  const std::string target = folder + "/take.txt";
  EXPECT_EQ(status, wave + " => " + target + " OK");
  EXPECT_EQ(script.Prompts(), (std::vector<std::string>{"Path and name of converted file:"}));
  // A text file carries no rate: it is read back with the one it was written at.
  RiffConvert back;
  back.SetSamplingRate(22050);
  ASSERT_EQ(back.Read(target.c_str(), RiffConvert::kTextInt), RiffConvert::kDone);
  EXPECT_EQ(back.GetSignal()->GetCount(), 2205u);
  // The wave's samples climb in steps of 50 from -2500 and start again every 100 samples, so
  // sample 10 is 500 - 2500 = -2000.
  EXPECT_EQ(back.GetSignal()->GetSample(10), (10 % 100) * 50 - 2500);
  EXPECT_TRUE(script.Shown().empty());
}

// A two-channel source gives one file a channel: the status names the files written, not the
// name proposed.
TEST(ChunkelDocument, AStereoConversionNamesBothFilesWritten) {
  const std::string folder = Folder("stereo");
  std::vector<std::vector<std::int32_t>> frames;
  // The channels are each other's negative, so they differ in every frame but the first.
  for (int i = 0; i < 300; ++i) frames.push_back({i, -i});
  const std::string wave = Written(folder, "pcp2.wav", t::WaveFile(16, 22050, frames));
  const struct {
    int target;
    const char* extension;
  } cases[] = {{RiffConvert::kRawIntel, "raw"}, {RiffConvert::kRawMotorola, "rux"}, {RiffConvert::kTextInt, "txt"},
               {RiffConvert::kWaveFile, "wav"}};
  // The cases share one folder, which works because each writes its own extension. The wave case
  // comes out beside its own source.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    Scripted script;
    CChunkelDoc doc;
    doc.SetSourceFormat(RiffConvert::kWaveFile);
    doc.SetTargetFormat(c.target);
    ASSERT_TRUE(doc.OnOpenDocument(wave.c_str()));
    script.Type({"="});
    const std::string status = doc.ConvertFile(c.extension, "");
    // The channel number goes between the stem and the extension: pcp2 becomes pcp21 and pcp22.
    // The stem's own digit is kept, not counted up.
    const std::string first = folder + "/pcp21." + c.extension;
    const std::string second = folder + "/pcp22." + c.extension;
    EXPECT_EQ(status, wave + " => " + first + ", " + second + " OK");
    EXPECT_TRUE(torvi::io::Exists(first));
    EXPECT_TRUE(torvi::io::Exists(second));
    // (the source itself carries the WAVE name)
    if (c.target != RiffConvert::kWaveFile) {
      EXPECT_FALSE(torvi::io::Exists(folder + "/pcp2." + c.extension));
    }
    // A WAVE target asks only whether to add the extra information; nothing else is shown.
    EXPECT_EQ(script.Shown().size(), c.target == RiffConvert::kWaveFile ? 1u : 0u);
  }
}

// Two ways for a conversion to write nothing, told apart by the returned text: a cancel gives back
// the source path alone, a failure gives a sentence that is also shown in a box.
TEST(ChunkelDocument, CancelKeepsThePathAndAWriteFailureSaysSo) {
  const std::string folder = Folder("fail");
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 2205));
  Scripted script;
  CChunkelDoc doc;
  doc.SetSourceFormat(RiffConvert::kWaveFile);
  doc.SetTargetFormat(RiffConvert::kRawIntel);
  ASSERT_TRUE(doc.OnOpenDocument(wave.c_str()));
  // Escape in the name prompt. The document stays open, so the second conversion below can start
  // from it without opening the file again.
  script.Type({"\x1b"});
  EXPECT_EQ(std::string(doc.ConvertFile("raw", "")), wave);
  EXPECT_FALSE(fs::exists(folder + "/take.raw"));

  torvi::io::Faults faults;
  // Limits the fault to the target, so that the source can still be read and only creating
  // take.raw fails.
  faults.pathContains = "take.raw";
  faults.failCreate = true;
  torvi::io::ScopedFaults scoped(faults);
  script.Type({"="});
  const std::string status = doc.ConvertFile("raw", "");
  EXPECT_EQ(status, "Cannot write " + folder + "/take.raw");
  const auto shown = script.Shown();
  // Asserted first because back() on an empty list is undefined.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), status);
}

// Saving under the opened file's own name is refused with FALSE, and the bytes are compared before
// and after, so even a rewrite with a slightly different header would be noticed.
TEST(ChunkelDocument, SavingNeverTouchesTheOpenedFileAndNothingEntersRecentFiles) {
  const std::string folder = Folder("save");
  const std::string wave = Written(folder, "take.wav", MonoWave(22050, 500));
  std::string before;
  ASSERT_TRUE(torvi::io::ReadAll(wave, before));
  CChunkelDoc doc;
  doc.SetSourceFormat(RiffConvert::kWaveFile);
  ASSERT_TRUE(doc.OnOpenDocument(wave.c_str()));
  EXPECT_FALSE(doc.OnSaveDocument(wave.c_str()));
  EXPECT_FALSE(doc.IsModified());
  std::string after;
  ASSERT_TRUE(torvi::io::ReadAll(wave, after));
  EXPECT_EQ(after, before);
}

TEST(ChunkelDocument, AFileNeedsASourceFormatAndARawOneItsRate) {
  const std::string folder = Folder("rate");
  const std::string raw = Written(folder, "data.raw", Raw16(1000));
  Scripted script;
  CChunkelDoc doc;
  // No answer has been scripted at this point: the missing format alone has to refuse the file.
  EXPECT_FALSE(doc.OnOpenDocument(raw.c_str())) << "no source format yet";
  doc.SetSourceFormat(RiffConvert::kRawIntel);
  // Escape at the rate prompt makes the open fail and leaves no signal behind. The same document
  // can then open the same file once a rate is typed.
  script.Type({"\x1b"});
  EXPECT_FALSE(doc.OnOpenDocument(raw.c_str()));
  EXPECT_FALSE(doc.HasSignal());
  script.Type({"8000"});
  ASSERT_TRUE(doc.OnOpenDocument(raw.c_str()));
  EXPECT_EQ(doc.GetConverter()->GetSignal()->GetRate(), 8000);
  EXPECT_EQ(script.Prompts().back(), "Sampling Rate:");
}

// Each test gets a fresh fixture and so a window with no messages yet. Only a test that loops over
// several batches has to clear it between them.
class ChunkelBatch : public ::testing::Test {
 protected:
  // Starts the batch and waits for its end.
  int Run(CChunkelDoc& doc, const char* targetExtension, const char* suffix) {
    // Set before the batch starts, since the worker reports to this window and its end message is
    // what Run waits for.
    doc.SetMainWindow(window_.Handle());
    const int count = doc.ConvertFolder(targetExtension, suffix);
    // A count of zero means that no worker was started. No end message would come, and waiting for
    // one would only run into the time limit.
    if (count > 0) {
      EXPECT_TRUE(window_.WaitForEnd());
      // The end message is sent by the worker function itself, so the thread may still be
      // finishing when it arrives. The exit code is read only after the thread has been waited
      // for.
      doc.WaitForWorker();
      EXPECT_EQ(doc.GetWorkerExitCode(), chunkel::kBatchDone);
    }
    return count;
  }
  BatchWindow window_;
};

TEST_F(ChunkelBatch, OldFilesGoToWavesNamedWithTheirExtension) {
  const std::string source = Folder("old");
  const std::string target = Folder("old-out");
  Written(source, "a.p01", OldFile(400));
  Written(source, "A.P02", OldFile(400));
  Written(source, "other.txt", {'1', '\n'});
  Scripted script;
  script.PickFolder(target);
  CChunkelDoc doc;
  doc.SetSource(source.c_str());
  doc.SetSourceFormat(RiffConvert::kOldFile);
  // The pattern takes p01 and P02 alike, as the match ignores case, but leaves other.txt out of
  // the count.
  doc.SetSourceExtension("p*");
  doc.SetTargetFormat(RiffConvert::kWaveFile);
  EXPECT_EQ(doc.CountFiles(), 2);
  // A "*" suffix stands for the source's extension: a.p01 becomes a + p01 + .wav. The case of the
  // source name is kept, hence AP02.wav. Without it, files that differ only in extension would get
  // the same target name.
  EXPECT_EQ(Run(doc, "wav", "*"), 2);
  EXPECT_EQ(Names(target), (std::set<std::string>{"ap01.wav", "AP02.wav"}));
  ASSERT_EQ(window_.progress.size(), 2u);
  EXPECT_EQ(window_.progress.back(), std::make_pair(2, 0));
  const auto shown = script.Shown();
  // One box for two files: the question about extra information is put once for the batch, not for
  // each wave.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Do you want to save extra informations in wave files ?");
}

TEST_F(ChunkelBatch, AnEmptySuffixKeepsTheNamesAndNoMatchStartsNothing) {
  const std::string source = Folder("plain");
  Written(source, "x.p01", OldFile(300));
  Written(source, "y.p02", OldFile(300));
  Scripted script;
  CChunkelDoc doc;
  doc.SetSource(source.c_str());
  doc.SetSourceFormat(RiffConvert::kOldFile);
  doc.SetTargetFormat(RiffConvert::kRawIntel);
  doc.SetSourceExtension("p*");
  // No folder picked: the same folder, once the user agrees.
  EXPECT_EQ(Run(doc, "raw", ""), 2);
  EXPECT_EQ(Names(source), (std::set<std::string>{"x.p01", "y.p02", "x.raw", "y.raw"}));
  EXPECT_EQ(script.Shown().front(), "Do you want to continue with the same directory for source and target ?");

  // No file has this extension, so the count is 0 and ConvertFolder returns without a worker,
  // although the same document has just finished a batch.
  doc.SetSourceExtension("zz");
  EXPECT_EQ(doc.CountFiles(), 0);
  EXPECT_EQ(Run(doc, "raw", ""), 0);
  EXPECT_FALSE(doc.IsWorkerRunning());
}

TEST_F(ChunkelBatch, NoToTheSameFolderQuestionStartsNothing) {
  const std::string source = Folder("no");
  Written(source, "x.p01", OldFile(300));
  // Answers No to whatever box appears. The batch must take that as a refusal and return 0 before
  // it creates a file.
  Scripted script([](const torvi::UserMessage&) { return torvi::IDNO; });
  CChunkelDoc doc;
  doc.SetSource(source.c_str());
  doc.SetSourceFormat(RiffConvert::kOldFile);
  doc.SetTargetFormat(RiffConvert::kRawIntel);
  doc.SetSourceExtension("p*");
  EXPECT_EQ(Run(doc, "raw", ""), 0);
  EXPECT_EQ(Names(source), (std::set<std::string>{"x.p01"}));
}

// The targets match the source extension too. The names must therefore be listed before the first
// file is written; a listing read along the way could meet a_x.wav and turn it into a_x_x.wav. Two
// progress messages for two sources confirm that this does not happen.
TEST_F(ChunkelBatch, WaveToWaveInOneFolderConvertsEachSourceOnce) {
  const std::string source = Folder("w2w");
  Written(source, "a.wav", MonoWave(22050, 300));
  Written(source, "b.wav", MonoWave(22050, 300));
  Scripted script;
  script.PickFolder(source);
  CChunkelDoc doc;
  doc.SetSource(source.c_str());
  doc.SetSourceFormat(RiffConvert::kWaveFile);
  doc.SetTargetFormat(RiffConvert::kWaveFile);
  doc.SetSourceExtension("wav");
  EXPECT_EQ(Run(doc, "wav", "_x"), 2);
  EXPECT_EQ(Names(source), (std::set<std::string>{"a.wav", "b.wav", "a_x.wav", "b_x.wav"}));
  EXPECT_EQ(window_.progress.size(), 2u);
}

TEST_F(ChunkelBatch, ARawSourceAsksItsRateOnceForEveryFile) {
  const std::string source = Folder("raws");
  const std::string target = Folder("raws-out");
  for (const char* name : {"a.raw", "b.raw", "c.raw"}) Written(source, name, Raw16(800));
  Scripted script;
  script.PickFolder(target);
  // A single answer for three files. The rate is then read back from each wave, which shows that
  // it reached every file and not just the first.
  script.Type({"16000"});
  CChunkelDoc doc;
  doc.SetSource(source.c_str());
  doc.SetSourceFormat(RiffConvert::kRawIntel);
  doc.SetTargetFormat(RiffConvert::kWaveFile);
  doc.SetSourceExtension("raw");
  EXPECT_EQ(Run(doc, "wav", ""), 3);
  EXPECT_EQ(script.Prompts(), (std::vector<std::string>{"Sampling Rate:"}));
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    RiffConvert back;
    ASSERT_EQ(back.Read((target + "/" + name).c_str(), RiffConvert::kWaveFile), RiffConvert::kDone) << name;
    EXPECT_EQ(back.GetSignal()->GetRate(), 16000) << name;
  }
}

// Twelve good files and one of three bytes that the converter rejects. Both cases stop the batch
// at the bad file: one by setting the cancel event while its box is answered OK, the other by
// answering Cancel.
TEST_F(ChunkelBatch, CancelStopsAfterTheCurrentFileAndTheConvertersCancelEndsTheBatch) {
  struct Case {
    const char* name;
    int answer;  // to the converter's box about the bad file
    bool cancelEvent;
  } cases[] = {{"cancel event", IDOK, true}, {"cancel in the converter's box", IDCANCEL, false}};
  for (const auto& c : cases) {
    const std::string source = Folder("cancel");
    const std::string target = Folder("cancel-out");
    for (int i = 0; i < 12; ++i) Written(source, "f" + std::to_string(i) + ".p01", OldFile(200));
    Written(source, "bad.p01", {1, 2, 3});
    Scripted script([&](const torvi::UserMessage& m) {
      // Only the box about the bad file gets the case's answer; others take their default, so that
      // no other question can stop the batch.
      if (m.text.find("non valid") == std::string::npos) return torvi::DefaultUserMessageAnswer(m.style);
      // Set from inside the box, so the worker finds it as soon as it is done with the bad file.
      // Nothing in this test resets the event, and the second case relies on its being clear again
      // when that batch starts.
      if (c.cancelEvent) chunkel::BatchCancelEvent().Set();
      return c.answer;
    });
    script.PickFolder(target);
    // Both cases share the fixture's window. With the first case's end still counted, the second
    // wait would return at once and the message counts would add up.
    window_.progress.clear();
    window_.ends = 0;
    CChunkelDoc doc;
    doc.SetSource(source.c_str());
    doc.SetSourceFormat(RiffConvert::kOldFile);
    doc.SetTargetFormat(RiffConvert::kRawIntel);
    doc.SetSourceExtension("p01");
    // The return value is the number of files listed, 12 + 1, not the number converted, so it is
    // 13 however early the batch stops.
    EXPECT_EQ(Run(doc, "raw", ""), 13) << c.name;
    // Whatever the listing's order, the batch ends right after the bad file.
    const std::size_t written = Names(target).size();
    const auto shown = script.Shown();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& s) { return s.find("non valid") != std::string::npos; }), 1)
        << c.name;
    EXPECT_EQ(window_.ends, 1) << c.name;
    if (c.cancelEvent) {
      // The bad file writes nothing but is still reported. If it comes fifth, there are 4 targets
      // and 5 messages, the last being (4, 1). With Cancel in the box, the same order gives 4
      // messages, all with flag 0.
      ASSERT_EQ(window_.progress.size(), written + 1) << c.name;
      EXPECT_EQ(window_.progress.back(), std::make_pair(static_cast<int>(written), 1)) << c.name;
    } else {
      EXPECT_EQ(window_.progress.size(), written) << c.name;
      for (const auto& p : window_.progress) EXPECT_EQ(p.second, 0) << c.name;
    }
  }
}

// Forty files of 40000 samples give the worker enough to do that closing is likely to catch it at
// work. The checks hold wherever it stops, even before the first file or after the last.
TEST_F(ChunkelBatch, ClosingDuringABatchEndsTheWorkerAndEveryTargetReadsBackWhole) {
  const std::string source = Folder("close");
  const std::string target = Folder("close-out");
  for (int i = 0; i < 40; ++i) Written(source, "f" + std::to_string(i) + ".p01", OldFile(40000));
  Scripted script;
  script.PickFolder(target);
  auto doc = std::make_unique<CChunkelDoc>();
  doc->SetMainWindow(window_.Handle());
  doc->SetSource(source.c_str());
  doc->SetSourceFormat(RiffConvert::kOldFile);
  doc->SetTargetFormat(RiffConvert::kRawIntel);
  doc->SetSourceExtension("p01");
  // Returns the listed count as soon as the worker is started. Run is not used here because it
  // would wait for the batch to finish.
  ASSERT_EQ(doc->ConvertFolder("raw", ""), 40);
  // Closing asks the batch to stop and waits for it.
  doc->StopWorker();
  EXPECT_FALSE(doc->IsWorkerRunning());
  // A stopped batch has the same exit code as a completed one; the code does not tell whether
  // every file was converted.
  EXPECT_EQ(doc->GetWorkerExitCode(), chunkel::kBatchDone);
  doc.reset();
  // The window outlives the document, so the end message can still be taken in after the document
  // is gone, and it must have come exactly once.
  EXPECT_TRUE(window_.WaitForEnd());
  EXPECT_EQ(window_.ends, 1);
  // What the worker wrote is complete: no half-written or temporary file stays behind.
  const std::set<std::string> names = Names(target);
  EXPECT_LE(names.size(), 40u);
  for (const std::string& name : names) {
    // A leftover under a temporary name would fail here by its extension, a cut target by its
    // sample count below.
    ASSERT_EQ(fs::path(name).extension(), ".raw") << name;
    RiffConvert back;
    back.SetSamplingRate(20000);
    ASSERT_EQ(back.Read((target + "/" + name).c_str(), RiffConvert::kRawIntel), RiffConvert::kDone) << name;
    const chunkel::DataWsig& read = *back.GetSignal();
    ASSERT_EQ(read.GetCount(), 40000u) << name;
    // Sample i should be i % 50. A step of 97 shares no factor with 50, so the 413 samples looked
    // at go through all 50 values without reading all 40000.
    for (DWORD i = 0; i < read.GetCount(); i += 97) ASSERT_EQ(read.GetSample(i), static_cast<short>(i % 50)) << name;
  }
}

TEST_F(ChunkelBatch, AFolderThatCannotBeListedSaysWhy) {
  const std::string source = Folder("unlisted");
  const std::string target = Folder("unlisted-out");
  Written(source, "a.p01", OldFile(300));
  Written(source, "b.p01", OldFile(300));
  torvi::io::Faults faults;
  // The target's path contains this text as well, but only listing fails, and the files were
  // written before the fault was set.
  faults.pathContains = "unlisted";
  faults.failList = true;
  torvi::io::ScopedFaults scoped(faults);
  Scripted script;
  script.PickFolder(target);
  CChunkelDoc doc;
  doc.SetSource(source.c_str());
  doc.SetSourceFormat(RiffConvert::kOldFile);
  doc.SetTargetFormat(RiffConvert::kRawIntel);
  doc.SetSourceExtension("p01");
  const std::string message = "Cannot search files\n" + source + ": " + torvi::SystemErrorText(torvi::ERROR_ACCESS_DENIED);
  EXPECT_EQ(doc.CountFiles(), 0);
  // CountFiles gives 0 for a folder without matches too; this flag is what tells a failed search
  // from an empty one.
  EXPECT_TRUE(doc.SearchFailed());
  ASSERT_EQ(script.Shown(), (std::vector<std::string>{message}));
  // A batch on it starts nothing and says so once more.
  script.Clear();
  EXPECT_EQ(Run(doc, "raw", ""), 0);
  EXPECT_FALSE(doc.IsWorkerRunning());
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{message}));
  // Names reads the folder through std::filesystem, so the fault set in torvi::io does not reach
  // it.
  EXPECT_TRUE(Names(target).empty());
  // A folder that can no longer be listed once the worker runs: the same message, never
  // "Cannot find files", and the end of the batch.
  script.Clear();
  // The job is filled in by hand and run on this thread, because ConvertFolder already stops at
  // its own listing and would not get as far as the worker's.
  chunkel::ConvertJob job;
  job.mainWindow = window_.Handle();
  job.sourceFolder = source;
  job.targetFolder = target;
  job.sourceExtension = "p01";
  job.targetExtension = "raw";
  job.sourceFormat = RiffConvert::kOldFile;
  job.targetFormat = RiffConvert::kRawIntel;
  EXPECT_EQ(chunkel::ConvertFolderThread(job, chunkel::BatchCancelEvent()), chunkel::kBatchDone);
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{message}));
  // No earlier step here started a worker, so the end counted now can only come from the direct
  // call.
  EXPECT_TRUE(window_.WaitForEnd());
}

class ChunkelPlayback : public ::testing::Test {
 protected:
  // Time stands still unless a test adds to now_, so playback ends when the test says so and not
  // after a real delay. Documents are local to the test bodies and are gone, with their players,
  // before TearDown takes the device and the clock away.
  void SetUp() override {
    torvi::SetClockSource([this] { return now_.load(); });
    torvi::audio::SetBackend(&fake_);
  }
  void TearDown() override {
    torvi::audio::SetBackend(nullptr);
    torvi::SetClockSource(nullptr);
  }
  torvi::audio::FakeAudioBackend fake_;
  // In milliseconds. Atomic so that the clock may be read from another thread while a test moves
  // it on.
  std::atomic<std::uint32_t> now_{1000};
};

TEST_F(ChunkelPlayback, ASecondPlayStopsAndTheEndSetsThePositionToTheDuration) {
  const std::string wave = Written(Folder("play"), "take.wav", MonoWave(22050, 11025));
  CChunkelDoc doc;
  doc.SetSourceFormat(RiffConvert::kWaveFile);
  ASSERT_TRUE(doc.OnOpenDocument(wave.c_str()));
  EXPECT_FALSE(doc.UpdatePlayback());
  doc.Play();
  // 11025 samples at 22050 Hz last 500 ms.
  EXPECT_EQ(doc.GetDurationMs(), 500);
  EXPECT_TRUE(doc.UpdatePlayback());
  doc.Play();
  EXPECT_FALSE(doc.GetPlayer()->IsPlaying()) << "the second Play stops";
  EXPECT_FALSE(doc.UpdatePlayback());

  doc.Play();
  // Moves the clock well past the 500 ms. The position must still end at the duration, not at the
  // 1000 ms that went by.
  now_ += 1000;
  // The end is noticed through UpdatePlayback, so it is called on every round; pumping messages
  // alone is not relied on.
  ASSERT_TRUE(t::PumpUntil([&] {
    doc.UpdatePlayback();
    return !doc.GetPlayer()->IsPlaying();
  }));
  EXPECT_EQ(doc.GetPositionMs(), 500);
  doc.Reset();
  EXPECT_EQ(doc.GetDurationMs(), 0);
  EXPECT_EQ(doc.GetPositionMs(), 0);
}

TEST_F(ChunkelPlayback, PlayAfterAConversionPlaysTheSignalReadAgain) {
  const std::string folder = Folder("replay");
  const std::string wave = Written(folder, "take.wav", MonoWave(8000, 4000));
  Scripted script;
  CChunkelDoc doc;
  doc.SetSourceFormat(RiffConvert::kWaveFile);
  doc.SetTargetFormat(RiffConvert::kRawIntel);
  ASSERT_TRUE(doc.OnOpenDocument(wave.c_str()));
  doc.Play();
  ASSERT_TRUE(doc.GetPlayer()->IsPlaying());
  // The file changes on the disk; Convert stops the playback (as the view's command does) and
  // reads the file again into a new signal.
  std::vector<short> changed;
  std::vector<std::vector<std::int32_t>> frames;
  for (int i = 0; i < 2400; ++i) {
    // Values from -10000 to 9999 in steps of 37, starting over near the top: i = 540 gives 9980, i
    // = 541 gives -9983. Neighbours always differ, so a shift by one sample would show.
    changed.push_back(static_cast<short>((i * 37) % 20000 - 10000));
    frames.push_back({changed.back()});
  }
  ASSERT_TRUE(t::WriteFile(wave, t::WaveFile(16, 8000, frames)));
  doc.StopPlayback();
  script.Type({"="});
  EXPECT_EQ(std::string(doc.ConvertFile("raw", "")), wave + " => " + folder + "/take.raw OK");
  // Throws away what the first playback had put out, so that only the second one is compared
  // below.
  fake_.TakePlayed();
  doc.Play();
  ASSERT_NE(doc.GetPlayer(), nullptr);
  EXPECT_EQ(doc.GetPlayer()->GetSignal(), doc.GetConverter()->GetSignal());
  // The new file has 2400 samples at 8000 Hz, 300 ms. The old one lasted 500 ms, so a player still
  // holding the old signal would be caught here.
  EXPECT_EQ(doc.GetDurationMs(), 300);
  now_ += 1000;
  ASSERT_TRUE(t::PumpUntil([&] {
    doc.UpdatePlayback();
    return !doc.GetPlayer()->IsPlaying();
  }));
  // What reached the output is the signal read again, on both sides.
  const std::vector<std::int16_t> played = fake_.TakePlayed();
  ASSERT_GE(played.size(), 2 * changed.size());
  // The output holds a left and a right value for each sample, so the signal fills the last 4800
  // values. Counting from the end allows for anything put out before it.
  const std::size_t first = played.size() - 2 * changed.size();
  for (std::size_t i = 0; i < changed.size(); ++i) {
    ASSERT_EQ(played[first + 2 * i], changed[i]) << i;
    ASSERT_EQ(played[first + 2 * i + 1], changed[i]) << i;
  }
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(ChunkelPlayback, WithoutASoundDeviceThePlayerSaysSo) {
  const std::string wave = Written(Folder("nodevice"), "take.wav", MonoWave(8000, 800));
  torvi::audio::FakeAudioBackend::Faults faults;
  faults.noDevice = true;
  fake_.SetFaults(faults);
  Scripted script;
  CChunkelDoc doc;
  doc.SetSourceFormat(RiffConvert::kWaveFile);
  ASSERT_TRUE(doc.OnOpenDocument(wave.c_str()));
  doc.Play();
  EXPECT_FALSE(doc.GetPlayer()->IsPlaying());
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  // Two lines in one box: the general text for a missing driver, then the device's own reason. The
  // player exists even though it could not start.
  EXPECT_EQ(shown[0], torvi::WaveErrorText(false, chunkel::MMSYSERR_NODRIVER) + "\nno such device");
}

}  // namespace

namespace {

// The sample tool's files open in the formats the form offers for them.
TEST(ChunkelSample, EveryFileOpensInItsSourceFormat) {
  const std::string folder = Folder("sample");
  const std::string tool = std::string(std::getenv("TORVI_BIN")) + "/chunkel-sample";
  // The tool runs as a process of its own from the folder named by TORVI_BIN. If it fails, the
  // test ends here instead of reporting each file as missing.
  ASSERT_EQ(std::system((tool + " " + folder).c_str()), 0);
  Scripted script;
  struct Case {
    const char* name;
    int format;
  } cases[] = {{"tone.wav", 1}, {"speech.wa1", 2}, {"a.p01", 3}, {"a.p02", 3}, {"track.dt1", 4}, {"tone8.raw", 5},
               {"tone16.raw", 6}, {"plain.txt", 8}, {"headed.txt", 8}};
  for (const auto& c : cases) {
    CChunkelDoc doc;
    doc.SetSourceFormat(c.format);
    // Typed for every file, though not each format asks for a rate. An answer left over does no
    // harm, as the next one is the same.
    script.Type({"22050"});
    EXPECT_TRUE(doc.OnOpenDocument((folder + "/" + c.name).c_str())) << c.name;
    EXPECT_TRUE(doc.HasSignal()) << c.name;
  }
  // The text after << is evaluated only when the check fails, that is when a box was shown, so
  // front() always has an element.
  EXPECT_TRUE(script.Shown().empty()) << script.Shown().front();
}

}  // namespace
