// Every analysis program's commands as a user meets them, one table for all programs; each
// program's test executable (TORVI_PROGRAM_NAME) checks its own row against its own library:
// which menu commands are greyed without a document and with one, that the key of a greyed
// command changes nothing, which buttons its toolbar shows (each with an image, each a command
// of its menus), that a file that is not a document is refused with one box, and that a print
// of it waits for nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CDialog.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CPropertySheet.h"
#include "DataSignal.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"
#include "MeasureTakes.h"
#include "Process.h"
#include "ProgramEngineTest.h"
#include "Registry.h"
#include "SyntheticAero.h"
#include "SyntheticSpeech.h"
#include "TakeWriter.h"
#include "UserMessage.h"

#ifndef TORVI_PROGRAM_NAME
#error "TORVI_PROGRAM_NAME names the program under test"
#endif

KalimoEngine* CreateEngine();

namespace torvi::test {
namespace {

using namespace torvi::engine;

enum class Kind {
  kSpeech,       // "wave"
  kTwoSpeeches,  // "wave" and "wav2"
  kSpeechEgg,    // "wave", "int " and "glo "
  kMeasureTake,  // the generated take of the program's document extension
  kRhino,        // the nose document
  kSaved,        // the document the program saves when it starts empty
};

struct Row {
  const char* program;
  const char* extension;  // the document's, with its dot
  Kind document;
  // Menu commands greyed without a document and with one; every other item of the menus is
  // enabled.
  std::vector<UINT> greyedWithout;
  std::vector<UINT> greyedWith;
  // The toolbar's buttons, in order (0 a gap).
  std::vector<UINT> toolBar;
};

// What needs a loaded recording: save, print, view moves and scales, measures, information.
const std::vector<UINT> kTakeCommands = {kCmdFileNew,  kCmdFileSave,  kCmdFileSaveAs, kCmdPrint,     kCmdPrintPreview,
                                         kCmdZoomIn,   kCmdZoomOut,   kCmdFullPage,   kCmdMoveLeft,  kCmdMoveRight,
                                         kCmdMoveUp,   kCmdMoveDown,  kCmdScaleIn,    kCmdScaleOut,  kCmdFullScale};

std::vector<UINT> With(std::vector<UINT> list, const std::vector<UINT>& more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

const std::vector<UINT> kCommonToolBar = {kCmdFileNew, kCmdRecord, kCmdPlayback, kCmdFileOpen, kCmdFileSave,
                                          kCmdInformation, 0, kCmdZoomOut, kCmdZoomIn};

std::vector<Row> Rows() {
  constexpr UINT k5200 = kCmdProgramFirst, k5201 = kCmdProgramFirst + 1, k5202 = kCmdProgramFirst + 2,
                 k5203 = kCmdProgramFirst + 3, k5204 = kCmdProgramFirst + 4, k5205 = kCmdProgramFirst + 5,
                 k5207 = kCmdProgramFirst + 7;
  const std::vector<UINT> speechGreyed =
      With(kTakeCommands, {kCmdPlayback, kCmdInformation, kCmdMeasures, kCmdManualZone});
  return {
      {"Timbrix", ".kta", Kind::kSpeech, With(speechGreyed, {k5201}), {},
       With(kCommonToolBar, {kCmdPage1, kCmdPage2, kCmdPage3, 0, kCmdMeasures, kCmdManualZone, 0, kCmdPrint,
                             kCmdAbout})},
      {"Prosody", ".kod", Kind::kSpeech, With(speechGreyed, {k5200}), {},
       With(kCommonToolBar, {kCmdPage1, kCmdPage2, 0, kCmdMeasures, kCmdManualZone, 0, kCmdPrint, kCmdAbout})},
      {"Glottra", ".kul", Kind::kSpeechEgg, speechGreyed, {},
       With(kCommonToolBar, {kCmdPage1, kCmdPage2, 0, kCmdMeasures, kCmdManualZone, 0, kCmdPrint, kCmdAbout})},
      {"Spectrogram", ".kry", Kind::kSpeech, With(kTakeCommands, {kCmdPlayback, kCmdInformation, k5202}), {},
       With(kCommonToolBar, {kCmdPage1, kCmdPage2, kCmdPage3, 0, kCmdPrint, kCmdAbout})},
      {"Phonetogram", ".kan", Kind::kSaved, {kCmdStopRecording, kCmdCalibrateIntensity},
       {kCmdStopRecording, kCmdCalibrateIntensity},
       {kCmdFileNew, kCmdStartRecording, kCmdStopRecording, kCmdFileOpen, kCmdFileSave, kCmdInformation, 0, k5203, 0,
        k5204, k5205, kCmdCalibrateIntensity, k5202, 0, kCmdPrint, kCmdAbout}},
      {"Matcher", ".kix", Kind::kTwoSpeeches, {kCmdStopRecording}, {kCmdStopRecording},
       {kCmdFileNew, kCmdStartRecording, kCmdStopRecording, kCmdFileOpen, kCmdFileSave, kCmdInformation, 0,
        kCmdPrint, kCmdAbout}},
      {"Rhinomanometry", ".kem", Kind::kRhino, {k5202, k5203, k5204, k5205, k5207},
       {k5202, k5203, k5204, k5205, k5207},
       {kCmdFileNew, k5200, k5201, kCmdFileOpen, kCmdFileSave, kCmdInformation, 0, kCmdPrint, kCmdAbout}},
      {"Effigra", ".kob", Kind::kMeasureTake,
       With(kTakeCommands, {kCmdPlayback, kCmdInformation, kCmdMeasures, k5201, k5202, k5203}), {k5202, k5203},
       With(kCommonToolBar, {0, kCmdMeasures, 0, kCmdPrint, kCmdAbout})},
      {"Sustora", ".kyl", Kind::kMeasureTake,
       With(kTakeCommands, {kCmdPlayback, kCmdInformation, kCmdMeasures, k5200, kCmdManualZone}), {},
       With(kCommonToolBar, {0, kCmdMeasures, kCmdManualZone, 0, kCmdPrint, kCmdAbout})},
      {"Nasilo", ".kaz", Kind::kMeasureTake, With(kTakeCommands, {kCmdPlayback, kCmdInformation, kCmdMeasures, kCmdManualZone}),
       {},
       With(kCommonToolBar, {0, kCmdMeasures, kCmdManualZone, 0, kCmdPrint, kCmdAbout})},
      // No playback: the program plays no sound.
      {"Pulmeta", ".kuf", Kind::kMeasureTake, With(kTakeCommands, {k5200, kCmdManualZone}), {},
       {kCmdFileNew, kCmdRecord, kCmdFileOpen, kCmdFileSave, kCmdInformation, 0, kCmdZoomOut, kCmdZoomIn, 0,
        kCmdMeasures, kCmdManualZone, 0, kCmdPrint, kCmdAbout}},
      // Record, Stop and Play act on the selected track: none is selected at first.
      {"Bandolo", ".kip", Kind::kSaved, {kCmdStartRecording, kCmdStop, kCmdPlay},
       {kCmdStartRecording, kCmdStop, kCmdPlay},
       {kCmdFileNew, kCmdStartRecording, kCmdStop, kCmdPlay, kCmdFileOpen, kCmdFileSave, kCmdInformation, 0, kCmdPrint,
        kCmdAbout}},
  };
}

Row MyRow() {
  for (const Row& row : Rows())
    if (std::string(row.program) == TORVI_PROGRAM_NAME) return row;
  return {};
}

// Every command of a menu tree, popups searched, separators and the recent files left out.
void CollectCommands(const CMenu* menu, std::vector<UINT>* out) {
  if (menu == nullptr) return;
  for (const CMenu::Item& item : menu->Items()) {
    if (item.popup != nullptr) {
      CollectCommands(item.popup, out);
    } else if (item.id != 0 && !(item.id >= kCmdRecentFile && item.id < kCmdRecentFile + 16)) {
      out->push_back(item.id);
    }
  }
}

class ProgramCommandsTest : public ProgramEngineTest {
 protected:
  // The program's own engine (a strong reference, so that its library's engine is linked in).
  ProgramCommandsTest() : ProgramEngineTest(TORVI_PROGRAM_NAME, CreateEngine) {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    // No dialog and no recorder or playback server: the states are the subject, not the peers.
    KalimoEngine::SetUnattended(true);
    dialogHook_ = CDialog::SetModalHook([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    sheetHook_ = CPropertySheet::SetModalHook([](CPropertySheet& sheet) { sheet.PressButton(IDCANCEL); });
    AnswerMessages([this](const torvi::UserMessage& message) {
      boxes_.push_back(message.text);
      return (message.style & 0xF) == torvi::MB_YESNOCANCEL ? torvi::IDNO : torvi::IDOK;
    });
  }
  void TearDown() override {
    ProgramEngineTest::TearDown();
    KalimoEngine::SetUnattended(false);
    CDialog::SetModalHook(std::move(dialogHook_));
    CPropertySheet::SetModalHook(std::move(sheetHook_));
  }

  CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app_->GetView()->GetParentFrame()); }
  std::vector<UINT> MenuCommands() const {
    std::vector<UINT> commands;
    CollectCommands(Frame()->GetMenu(), &commands);
    return commands;
  }
  std::vector<UINT> Greyed() const {
    std::vector<UINT> greyed;
    for (UINT id : MenuCommands())
      if (!Frame()->IsCommandEnabled(id) && std::find(greyed.begin(), greyed.end(), id) == greyed.end())
        greyed.push_back(id);
    std::sort(greyed.begin(), greyed.end());
    return greyed;
  }
  // What a user sees of the commands: each one's enabled and checked state.
  std::map<UINT, std::pair<bool, int>> States() const {
    std::map<UINT, std::pair<bool, int>> states;
    for (UINT id : MenuCommands()) {
      CCmdUI state(id);
      state.Enable(TRUE);
      Frame()->OnUpdateCmdUI(&state);
      states[id] = {state.IsEnabled() != FALSE, state.GetCheck()};
    }
    return states;
  }

  // The program's document of the row, written into the test's folder; its path.
  std::string WriteDocument(const Row& row) {
    const std::string stem = Path("take");
    const std::string document = stem + row.extension;
    SpeechLayout layout;
    layout.sampleRate = 25000;
    VoiceSettings voice;
    voice.voicedMs = 1200;
    layout.phonations = {voice};
    layout.pausesMs = {200, 200};
    switch (row.document) {
      case Kind::kSpeech:
      case Kind::kTwoSpeeches:
      case Kind::kSpeechEgg: {
        const SyntheticSpeech speech = MakeSyntheticSpeech(layout);
        TakeWriter take;
        take.Add(SpeechSignal(speech));
        if (row.document == Kind::kTwoSpeeches) take.Add(CodeSignal(FourCC("wav2"), speech.sampleRate, speech.speech, 1));
        if (row.document == Kind::kSpeechEgg) {
          take.Add(CodeSignal(FourCC("glo "), speech.sampleRate, speech.egg, 1));
          std::vector<std::int16_t> intensity(speech.speech.size() / 2, 6000);
          take.Add(CodeSignal(FourCC("int "), speech.sampleRate / 2, intensity, 100));
        }
        EXPECT_TRUE(take.Write(stem));
        return document;
      }
      case Kind::kMeasureTake: {
        MeasureTake take;
        EXPECT_TRUE(MakeMeasureTake(row.extension, 7, &take));
        EXPECT_TRUE(take.take.Write(stem));
        return document;
      }
      case Kind::kRhino:
        EXPECT_TRUE(WriteRhinoDocument(MakeRhinoSample(7), document));
        return document;
      case Kind::kSaved:
        EXPECT_TRUE(Document()->OnSaveDocument(document.c_str()));
        return document;
    }
    return document;
  }

  // Presses every key of the program's tables whose command is greyed now: each is taken, and
  // nothing a user sees changes, no box appears.
  void PressGreyedKeys(const char* when) {
    struct Press {
      UINT key, modifiers, command;
    };
    std::vector<Press> presses;
    for (const KeyEntry& entry : KeyTable(KalimoEngine::Get()->GetKeyTable()))
      presses.push_back({entry.key, (entry.control ? FCONTROL : 0u) | (entry.alt ? FALT : 0u), entry.command});
    for (const FrameKeyEntry& entry : FrameKeyTable()) presses.push_back({entry.key, entry.modifiers, entry.command});
    int greyedKeys = 0;
    for (const Press& press : presses) {
      if (Frame()->IsCommandEnabled(press.command)) continue;
      ++greyedKeys;
      const auto before = States();
      const BOOL modified = Document()->IsModified();
      const std::size_t boxes = boxes_.size();
      KeyPress key;
      key.key = press.key;
      key.modifiers = press.modifiers;
      key.mainWindowActive = key.mainWindowEnabled = TRUE;
      EXPECT_TRUE(Frame()->PreTranslateKey(key)) << when << ": key " << press.key << " is the greyed command's";
      app_->RunIdlePasses(2);
      EXPECT_EQ(States(), before) << when << ": key " << press.key << " of greyed command " << press.command;
      EXPECT_EQ(Document()->IsModified(), modified) << when << ": key " << press.key;
      EXPECT_EQ(boxes_.size(), boxes) << when << ": key " << press.key << " showed " << boxes_.back();
    }
    RecordProperty(std::string("greyedKeys") + when, greyedKeys);
  }

  std::vector<std::string> boxes_;

 private:
  CDialog::ModalHook dialogHook_;
  CPropertySheet::ModalHook sheetHook_;
};

std::vector<UINT> Sorted(std::vector<UINT> list) {
  std::sort(list.begin(), list.end());
  return list;
}

TEST_F(ProgramCommandsTest, MenuCommandsAreGreyedOnlyWhereTheyCannotActAndTheirKeysFollow) {
  const Row row = MyRow();
  ASSERT_NE(row.program, nullptr) << "no row for " << TORVI_PROGRAM_NAME;
  ASSERT_TRUE(Start({}));
  // A command the program does not rule keeps the framework's state: these always act.
  for (UINT id : {kCmdFileOpen, kCmdPrintSetup, kCmdOptions, kCmdAbout, kCmdToolbar, kCmdStatusBar, kCmdExit}) {
    const std::vector<UINT> commands = MenuCommands();
    if (std::find(commands.begin(), commands.end(), id) == commands.end()) continue;
    EXPECT_TRUE(Frame()->IsCommandEnabled(id)) << id;
  }
  EXPECT_EQ(Greyed(), Sorted(row.greyedWithout)) << "without a document";
  PressGreyedKeys("without");

  const std::string document = WriteDocument(row);
  ASSERT_NE(app_->OpenDocumentFile(document.c_str()), nullptr) << document;
  app_->RunIdlePasses(3);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_EQ(Greyed(), Sorted(row.greyedWith)) << "with " << document;
  PressGreyedKeys("with");
}

TEST_F(ProgramCommandsTest, TheToolbarShowsImagesOfTheMenusCommandsOnly) {
  const Row row = MyRow();
  ASSERT_NE(row.program, nullptr);
  ASSERT_TRUE(Start({}));
  EXPECT_TRUE(Frame()->ToolBarHasImages());
  EXPECT_EQ(Frame()->GetToolBarCommands(), row.toolBar);
  // Each button is a command of the menus.
  const std::vector<UINT> commands = MenuCommands();
  for (UINT id : row.toolBar) {
    if (id != 0) {
      EXPECT_NE(std::find(commands.begin(), commands.end(), id), commands.end()) << id;
    }
  }
}

TEST_F(ProgramCommandsTest, WhatSaveWritesOpensAgain) {
  const Row row = MyRow();
  ASSERT_NE(row.program, nullptr);
  ASSERT_TRUE(Start({}));
  // The document as the program starts (a live program saves its patient and keys alone), then
  // the program's document saved under a new name.
  if (Frame()->IsCommandEnabled(kCmdFileSave)) {
    const std::string path = Path(std::string("started") + row.extension);
    ASSERT_TRUE(Document()->OnSaveDocument(path.c_str()));
    EXPECT_NE(app_->OpenDocumentFile(path.c_str()), nullptr) << path;
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  }
  const std::string document = WriteDocument(row);
  ASSERT_NE(app_->OpenDocumentFile(document.c_str()), nullptr);
  const int signals = KalimoEngine::Get()->GetSignalCount(0);
  const std::string copy = Path(std::string("copy") + row.extension);
  ASSERT_TRUE(Document()->OnSaveDocument(copy.c_str()));
  ASSERT_NE(app_->OpenDocumentFile(copy.c_str()), nullptr) << copy;
  EXPECT_EQ(KalimoEngine::Get()->GetSignalCount(0), signals);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Texts that are no document of any program: nothing, and words.
std::vector<std::pair<std::string, std::string>> NotDocuments() {
  return {{"empty", ""}, {"text", "Patient notes: voice tired after the concert.\n"}};
}

TEST_F(ProgramCommandsTest, AFileThatIsNoDocumentIsRefusedWithOneBox) {
  const Row row = MyRow();
  ASSERT_NE(row.program, nullptr);
  ASSERT_TRUE(Start({}));
  std::vector<std::pair<std::string, std::string>> files = NotDocuments();
  // A recording named like a document is none for a program whose documents hold no signals.
  const bool signalDocuments = !KalimoEngine::Get()->GetChannels().empty() && std::string(row.program) != "Bandolo";
  if (!signalDocuments) files.push_back({"recording", ""});
  for (const auto& [name, content] : files) {
    const std::string path = Path(name + row.extension);
    if (name == "recording") {
      SpeechLayout layout;
      layout.phonations = {VoiceSettings{}};
      ASSERT_EQ(SpeechSignal(MakeSyntheticSpeech(layout))->WriteWSIGFile(path.c_str()), 0);
    } else {
      std::ofstream(path) << content;
    }
    boxes_.clear();
    EXPECT_EQ(app_->OpenDocumentFile(path.c_str()), nullptr) << name;
    ASSERT_EQ(boxes_.size(), 1u) << name;
    EXPECT_NE(boxes_.front().find("is invalid"), std::string::npos) << boxes_.front();
    EXPECT_NE(boxes_.front().find(path), std::string::npos) << boxes_.front();
  }
}

TEST_F(ProgramCommandsTest, APrintOfAFileThatIsNoDocumentAsksNobodyAndFails) {
  const Row row = MyRow();
  ASSERT_NE(row.program, nullptr);
  const std::string path = Path(std::string("empty") + row.extension);
  std::ofstream(path).flush();
  // A display is there (a box would be shown and wait): the print still asks nobody. The
  // program ends after the print: no idle pass follows.
  torvi::res::InstallCommonDialogs();
  app_ = std::make_unique<CKalimoMFCApp>(TORVI_PROGRAM_NAME, CreateEngine);
  app_->SetArguments({"/p", path, Path("out.pdf")});
  ASSERT_FALSE(app_->InitInstance());
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_TRUE(app_->PrintFailed());
  EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
}

TEST_F(ProgramCommandsTest, RecordingOrPlayingWithoutThePeerProgramSaysSoOnce) {
  const Row row = MyRow();
  ASSERT_NE(row.program, nullptr);
  // An applications folder without the recorder and the playback server.
  const std::string apps = Path("apps");
  std::filesystem::create_directories(apps);
  ASSERT_TRUE(torvi::sys::Registry::Set(torvi::sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"},
                                        "PathApplications", torvi::sys::RegistryValue::String(apps)));
  KalimoEngine::SetUnattended(false);
  ASSERT_TRUE(Start({}));
  boxes_.clear();
  const std::vector<UINT> buttons = Frame()->GetToolBarCommands();
  UINT record = 0;
  for (UINT id : {kCmdRecord, kCmdStartRecording, kCmdProgramFirst})
    if (record == 0 && std::find(buttons.begin(), buttons.end(), id) != buttons.end()) record = id;
  if (record != 0 && Frame()->IsCommandEnabled(record)) {
    Frame()->OnCmdMsg(record);
    app_->RunIdlePasses(2);
    ASSERT_EQ(boxes_.size(), 1u) << "record " << record;
    EXPECT_NE(boxes_.front().find("recorder"), std::string::npos) << boxes_.front();
    // A live session that did not start is not shown as running.
    if (record == kCmdStartRecording) {
      EXPECT_TRUE(Frame()->IsCommandEnabled(kCmdStartRecording));
      EXPECT_FALSE(Frame()->IsCommandEnabled(kCmdStopRecording));
    }
  }
  if (std::string(row.program) == "Phonetogram") {
    boxes_.clear();
    Frame()->OnCmdMsg(kCmdProgramFirst + 2);  // Play note
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_.front().find("playback server"), std::string::npos) << boxes_.front();
  }
  torvi::sys::SetApplicationsFolder("");
}

}  // namespace
}  // namespace torvi::test
