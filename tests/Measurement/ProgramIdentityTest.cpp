// Who a measurement program is: its engine's document type, channels, menus and keys, and what
// its executable carries for the manager and the browser (icon 128, string 128, the file filter,
// the version block), read without running it. One table for the six programs; each program's
// test executable (TORVI_PROGRAM_NAME) checks its own row against its own library; the
// spectrogram, prosody, EGG and vowel feedback programs join them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CMenu.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"
#include "LibVersionInfo.h"
#include "ResourceTable.h"

#ifndef TORVI_PROGRAM_NAME
#error "TORVI_PROGRAM_NAME names the program under test"
#endif

namespace {

using namespace torvi::engine;

// One expected keystroke. Digits and letters use their character code as the key, keypad and arrow
// keys a kVk constant, and control tells apart two commands on one key.
struct Key {
  UINT key;
  bool control;
  UINT command;  // 0: the key does nothing
};

// One row of the table. The rows are positional aggregates, so a new member must go where every
// row still lines up, or last with a default value as captions has.
struct Identity {
  // Selects the row and also serves as the executable's file name, its ProductName and, with .EXE
  // added, its OriginalFilename. It is null only in the empty identity that Mine() returns when no
  // row matches.
  const char* program;
  // The document extension as the engine reports it, without a dot. The comparison is
  // case-sensitive, so KEM would not match kem.
  const char* tag;
  // The MFC document template string: seven fields separated by \n, where an empty second field
  // shows as \n\n. It is compared as a whole, double spaces included.
  const char* templateString;
  // A file dialog filter of label|pattern pairs closed by ||. The Glottra row, for example, holds
  // two pairs: *.KUL and *.par. The engine and the executable's string 16000 must both equal it.
  const char* filter;
  // The order counts, because the engine's list is compared index by index, both code and state.
  // An empty list means that the engine must declare no channels.
  std::vector<ChannelDeclaration> channels;
  // Compared as one exact number and separately from menus, so a change to a program's menus may
  // need both fields edited.
  DWORD menuFlags;
  std::vector<const char*> menus;
  // The table number that TranslateKey is asked with. The engine must report the same one.
  int keyTable;
  // A selection, not the whole key table: a key missing here goes unchecked. Command 0 is an
  // expectation too, and fails if the key starts doing something.
  std::vector<Key> keys;
  // Texts the executable must carry besides string 128 and the filter.
  std::vector<const char*> captions = {"2101", "2106", "3001", "3220", "3221"};
};

// The keypad digits have key codes of their own, different from '1' or '2' of the main row, so a
// program that accepts both needs two entries.
constexpr UINT kNum1 = kVkNumpad0 + 1, kNum2 = kVkNumpad0 + 2, kNum3 = kVkNumpad0 + 3, kNum5 = kVkNumpad0 + 5;

// The view keys: keypad + - * alone and with Ctrl, and the arrows.
std::vector<Key> WithViewKeys(std::vector<Key> keys) {
  // Escape and '1' are listed with 0, so this helper suits only programs in which neither key has
  // a command.
  const std::vector<Key> view = {{kVkAdd, false, 5020},     {kVkSubtract, false, 5021}, {kVkMultiply, false, 5022},
                                 {kVkAdd, true, 5030},      {kVkSubtract, true, 5031},  {kVkMultiply, true, 5032},
                                 {kVkLeft, false, 5023},    {kVkRight, false, 5024},    {kVkUp, false, 5025},
                                 {kVkDown, false, 5026},    {kVkEscape, false, 0},      {'1', false, 0}};
  // Appended without looking for duplicates. A key already in the program's list with another
  // command would be checked against both, and one of the two checks would have to fail.
  keys.insert(keys.end(), view.begin(), view.end());
  return keys;
}

// Left-to-right order of the menu bar, ampersands included. Programs with fewer menus spell out
// their own list in their row.
const std::vector<const char*> kAllMenus = {"&File", "&Edit", "&View", "&Action", "&Tools", "&?..."};

// Builds the expectations for all programs. Each test executable uses one row, so an error in a
// row shows up only in the run of that program's executable.
std::vector<Identity> Identities() {
  const int req = ChannelDeclaration::kRequired, opt = ChannelDeclaration::kOptional;
  return {
      {"Rhinomanometry", "KEM",
       "Rhinomanometry\n\nRhinom\nRhinomanometry files  (*.kem)\n.kem\nRhinom.Document\nRhinom Document",
       "Rhinomanometry files (*.KEM)|*.KEM||", {}, 63, kAllMenus, 18000,
       {{'1', false, 5202}, {kNum1, false, 5202}, {'2', false, 5203}, {kNum2, false, 5203}, {'C', false, 5207},
        {'N', false, 5205}, {'O', false, 5106}, {'R', false, 5200}, {'T', false, 5204}, {kVkEscape, false, 5201},
        {kVkAdd, false, 0}, {kVkAdd, true, 0}, {'M', false, 0}}},
      {"Effigra", "KOB", "Effigra\n\nEffigra\nEffigra files  (*.kob)\n.kob\nEffigra.Document\nEffigra Document",
       "glottal efficiency files (*.KOB)|*.KOB|UVO2 files (*.wa1;*.egg;*.f0)|*.wa1;*.egg;*.f0 |UVO1 files "
       "(*.par;*.f0;*.glo)|*.par;*.f0;*.glo||",
       {{FourCC("wave"), req}, {FourCC("int "), req}, {FourCC("iop "), req}, {FourCC("oaf "), opt},
        {FourCC("f0  "), opt}},
       7999, kAllMenus, 16500,
       WithViewKeys({{'A', false, 5202}, {'M', false, 5050}, {'N', false, 5201}, {'O', false, 5106},
                     {'P', false, 5002}, {'R', false, 5001}, {'S', false, 5203}})},
      {"Sustora", "KYL", "Sustora\n\nSustora\nSustora files  (*.kyl)\n.kyl\nSustora.Document\nSustora Document",
       "Maximal phonation time files (*.KYL)|*.KYL|UVO2 files (*.wa1;*.int;*.f0;*.oaf)|*.wa1;*.int;*.f0;*.oaf |UVO1 "
       "files (*.par;*.f0;*.int;*.dab)|*.par;*.f0;*.int;*.dab||",
       {{FourCC("wave"), req}, {FourCC("int "), req}, {FourCC("f0  "), req}, {FourCC("oaf "), opt}}, 7999,
       kAllMenus, 16500,
       WithViewKeys({{'A', false, 5200}, {'M', false, 5050}, {'O', false, 5106}, {'P', false, 5002},
                     {'R', false, 5001}, {'S', false, 5310}, {'N', false, 0}})},
      {"Nasilo", "KAZ", "Nasilo\n\nNasality\nNasality files  (*.kaz)\n.kaz\nNasality.Document\nNasality Document",
       "Nasality files (*.KAZ)|*.KAZ|UVO2 files (*.wa1;*.naf;*.oaf)|*.wa1;*.naf;*.oaf |UVO1 files "
       "(*.par;*.dan;*.dab)|*.par;*.dan;*.dab||",
       {{FourCC("wave"), req}, {FourCC("oaf "), req}, {FourCC("naf "), req}}, 7999, kAllMenus, 16500,
       WithViewKeys({{'M', false, 5050}, {'N', false, 5202}, {'O', false, 5106}, {'P', false, 5002},
                     {'R', false, 5001}, {'S', false, 5310}, {'A', false, 0}})},
      {"Pulmeta", "KUF", "Pulmeta\n\nPulmeta\nPulmeta files  (*.kuf)\n.kuf\nPulmeta.Document\nPulmeta Document",
       "Vital capacity files (*.KUF)|*.KUF|UVO2 files (*.oaf)|*.oaf |UVO1 files (*.dab)|*.dab||",
       {{FourCC("oaf "), opt}}, 7487, kAllMenus, 16100,
       WithViewKeys({{'A', false, 5200}, {'M', false, 5050}, {'O', false, 5106}, {'R', false, 5001},
                     {'S', false, 5310}, {'P', false, 0}})},
      {"Bandolo", "KIP", "Bandolo\n\nBandolo\nBandolo files  (*.kip)\n.kip\nBandolo.Document\nBandolo Document",
       "Bandolo files (*.KIP)|*KIP||", {}, 45, {"&File", "&View", "&Action", "&?..."}, 17000,
       {{'1', false, 5200}, {kNum1, false, 5200}, {'3', false, 5202}, {'5', false, 5204}, {kNum5, false, 5204},
        {'O', false, 5106}, {'P', false, 5326}, {'R', false, 5320}, {kVkEscape, false, 5325}, {kVkAdd, false, 0},
        {'M', false, 0}}},
      {"Spectrogram", "KRY",
       "Spectrogram\n\nSpectrogram\nSpectrogram files  (*.kry)\n.kry\nSpectrogram.Document\nSpectrogram Document",
       "Spectrogram files (*.KRY)|*.KRY;*.KRE|UVO2 files (*.wa1)|*.wa1|UVO1 files (*.par)|*.par|Wave files "
       "(*.wav)|*.wav||",
       {{FourCC("wave"), req}}, 3903, kAllMenus, kAnalysisKeyTable,
       {{'1', false, 5040}, {kNum1, false, 5040}, {'2', false, 5041}, {kNum2, false, 5041}, {'3', false, 5042},
        {kNum3, false, 5042}, {'Z', false, 5202}, {'M', false, 5050}, {'O', false, 5106}, {'P', false, 5002},
        {'R', false, 5001}, {kVkAdd, false, 5020}, {kVkAdd, true, 5030}, {kVkLeft, false, 5023},
        {'A', false, 0}, {'S', false, 0}},
       {"2101", "2116", "16010", "2410", "3230", "3002"}},
      {"Glottra", "KUL",
       "EGG Assessment\n\nGlottra\nEGG Assessment files  (*.kul)\n.kul\nGlottra.Document\nEGG Document",
       "EGG files (*.KUL)|*.KUL|UVO1 files (*.par)|*.par||",
       {{FourCC("wave"), req}, {FourCC("int "), req}, {FourCC("glo "), req}, {FourCC("f0  "), opt},
        {FourCC("eggw"), opt}},
       7999, kAllMenus, 16001,
       {{'1', false, 5040}, {kNum1, false, 5040}, {'2', false, 5041}, {kNum2, false, 5041}, {'A', false, 5200},
        {'C', false, 5209}, {'M', false, 5050}, {'O', false, 5106}, {'P', false, 5002}, {'R', false, 5001},
        {'S', false, 5310}, {'F', true, 0}, {kVkAdd, false, 5020}, {kVkSubtract, false, 5021},
        {kVkMultiply, false, 5022}, {kVkAdd, true, 5030}, {kVkSubtract, true, 5031}, {kVkMultiply, true, 5032},
        {kVkLeft, false, 5023}, {kVkRight, false, 5024}, {kVkUp, false, 5025}, {kVkDown, false, 5026},
        {kVkEscape, false, 0}},
       {"2101", "2102", "2103", "2110", "16705"}},
      {"Prosody", "KOD", "Prosody\n\nProsody\nProsody files (*.kod)\n.kod\nProsody.Document\nProsody Document",
       "Prosody files (*.KOD)|*.KOD|UVO2 files(*.wa1)|*.wa1|UVO1files (*.par)|*.par|Wave files (*.wav)|*.wav||",
       {{FourCC("wave"), req}, {FourCC("f0  "), opt}, {FourCC("int "), opt}, {FourCC("paus"), opt}}, 7999,
       kAllMenus, 18000,
       {{'1', false, 5040}, {kNum1, false, 5040}, {'2', false, 5041}, {kNum2, false, 5041}, {'A', false, 5200},
        {'M', false, 5050}, {'O', false, 5106}, {'P', false, 5002}, {'R', false, 5001}, {'S', false, 5310},
        {kVkAdd, false, 5020}, {kVkSubtract, false, 5021}, {kVkMultiply, false, 5022}, {kVkAdd, true, 5030},
        {kVkSubtract, true, 5031}, {kVkMultiply, true, 5032}, {kVkLeft, false, 5023}, {kVkRight, false, 5024},
        {kVkUp, false, 5025}, {kVkDown, false, 5026}, {'3', false, 0}, {kVkEscape, false, 0}},
       {"2101", "2121", "2103", "2118", "2318", "2321", "16101", "4931", "5200"}},
      {"Matcher", "KIX",
       "Real time feedback\n\nMatcher\nFeedback files (*.KIX)\n.KIX\nMatcher.Document\nFeedback Document",
       "Feedback files  (*.KIX)|*.KIX||", {{FourCC("wave"), req}, {FourCC("wav2"), req}}, 37,
       {"&File", "&View", "&?..."}, kDigitalTapeKeyTable,
       {{'O', false, 5106}, {'R', false, 5320}, {kVkEscape, false, 5321}, {'1', false, 0}, {'P', false, 0},
        {kVkAdd, false, 0}},
       {"2340", "4911", "4913", "17010", "17011"}},
  };
}

// Finds the row by the text of its name; comparing the const char pointers themselves would not be
// reliable. The first match wins, so a second row of the same name would never be used.
const Identity& Mine() {
  // Built at the first call and kept until the process ends, which keeps the returned reference
  // valid in both tests.
  static const std::vector<Identity> all = Identities();
  for (const Identity& identity : all)
    if (std::string(identity.program) == TORVI_PROGRAM_NAME) return identity;
  // Static for the same reason: a reference to a local object would dangle. Its program is null,
  // which the tests check before they use any other field.
  static const Identity none{};
  return none;
}

}  // namespace

// Asks a freshly created engine for its declarations and compares them with the row, without
// opening a document.
TEST(ProgramIdentity, TheEngineDeclaresItsDocumentChannelsMenusAndKeys) {
  const Identity& me = Mine();
  // Must stop the test here: the empty identity has null strings and no keys, so the later
  // comparisons would say nothing useful.
  ASSERT_NE(me.program, nullptr) << "no row for " << TORVI_PROGRAM_NAME;
  std::unique_ptr<KalimoEngine> engine(CreateEngine());
  ASSERT_NE(engine, nullptr);
  EXPECT_STREQ(engine->GetDocExtension(), me.tag);
  EXPECT_STREQ(engine->GetDocFilter(), me.filter);
  // An assertion, because the loop below indexes the engine's list by the row's length. With no
  // channels, as for Bandolo, the size is the whole check.
  ASSERT_EQ(engine->GetChannels().size(), me.channels.size());
  for (std::size_t i = 0; i < me.channels.size(); ++i) {
    EXPECT_EQ(engine->GetChannels()[i].code, me.channels[i].code) << i;
    EXPECT_EQ(engine->GetChannels()[i].state, me.channels[i].state) << i;
  }
  // Starts at 0, which no row expects, so an engine that leaves the flags unset fails.
  DWORD flags = 0;
  engine->GetMenuFlags(&flags);
  EXPECT_EQ(flags, me.menuFlags);
  // The bar is used while the engine is still alive and is not deleted here.
  CMenu* bar = engine->BuildMenus();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuItemCount(), static_cast<int>(me.menus.size()));
  for (std::size_t i = 0; i < me.menus.size(); ++i) {
    std::string title;
    // Looked up by position, since the test is about the order of the titles and has no command
    // number to ask for.
    bar->GetMenuString(static_cast<UINT>(i), title, MF_BYPOSITION);
    EXPECT_EQ(title, me.menus[i]);
  }

  EXPECT_EQ(engine->GetKeyTable(), me.keyTable);
  // One default context serves all the keys, so the expected commands are those of a program in
  // that default state.
  const KeyContext context;
  // Expectations rather than assertions, so one run reports every wrong key. In the Spectrogram
  // row, keypad + must give 5020 alone and 5030 with Ctrl.
  for (const Key& key : me.keys)
    EXPECT_EQ(TranslateKey(engine->GetKeyTable(), key.key, key.control, context), key.command)
        << "key " << key.key << (key.control ? " with Ctrl" : "");
  // The analysis programs' table stays as it is, unless the program carries its own variant.
  if (me.keyTable != kAnalysisKeyTable) {
    // Skipped for a row that names this table itself: the Spectrogram row does, and expects 'A' to
    // do nothing there.
    EXPECT_EQ(TranslateKey(kAnalysisKeyTable, 'A', false, context), kCmdProgramFirst + 1);
  }
}

// Reads resources and version from the executable file by path, so it needs the built program as
// well as the library.
TEST(ProgramIdentity, TheExecutableCarriesIconTemplateStringFilterAndVersion) {
  const Identity& me = Mine();
  ASSERT_NE(me.program, nullptr);
  const char* bin = std::getenv("TORVI_BIN");
  // A null pointer may not be passed to std::string, hence the empty text when TORVI_BIN is unset;
  // the resulting path is then not read by the resource table.
  const std::string program = std::string(bin != nullptr ? bin : "") + "/" + me.program;
  torvi::sys::ResourceTable table;
  // An unset variable or an unreadable file skips the test instead of failing it, so a skipped
  // result says nothing about the executable.
  if (bin == nullptr || !table.ReadFromFile(program)) GTEST_SKIP() << "the program is not built here";
  const auto* icon = table.Find(torvi::sys::ResourceTable::kIcon, "128");
  ASSERT_NE(icon, nullptr);
  // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison begins
  // at index 1. Empty data would make substr throw, which also fails the test.
  EXPECT_EQ(icon->data.substr(1, 3), "PNG");
  const auto* templateString = table.Find(torvi::sys::ResourceTable::kString, "128");
  ASSERT_NE(templateString, nullptr);
  EXPECT_EQ(templateString->data, me.templateString);
  // The first test holds the engine's filter to the same row, so together they keep the two copies
  // of the text equal.
  const auto* filter = table.Find(torvi::sys::ResourceTable::kString, "16000");
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->data, me.filter);
  // Only the presence of these strings is checked, not their wording, so captions can be reworded
  // without touching the table.
  for (const char* caption : me.captions)
    EXPECT_NE(table.Find(torvi::sys::ResourceTable::kString, caption), nullptr) << caption;
  LibVersionInfo version(program.c_str());
  ASSERT_TRUE(version.IsValid());
  EXPECT_STREQ(version.GetValue("ProductName"), me.program);
  // The extension is upper case and the comparison is case-sensitive: for Matcher the value must
  // be Matcher.EXE.
  EXPECT_STREQ(version.GetValue("OriginalFilename"), (std::string(me.program) + ".EXE").c_str());
}
