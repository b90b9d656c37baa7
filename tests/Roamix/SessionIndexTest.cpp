// The index of a session over a test home: documents found by their program's extension in the
// program's data folder, grouped by the patient of their "SUBJECT" line.
#include <gtest/gtest.h>

#include <set>

#include "BrowserProgram.h"
#include "CSession.h"
#include "RoamixTestHome.h"

namespace roamix::test {
namespace {

// The two helpers run through an index with its first and next calls and collect the results, so
// each test can compare whole lists.
class SessionIndex : public RoamixHome {
 protected:
  std::vector<std::string> Keys(CSession& session) {
    std::vector<std::string> keys;
    std::string key;
    // The key is both input and output: the next call finds its place from the key the last one
    // left there. The list keeps the order of the index, so comparing it also checks the sorting.
    for (int more = session.GetFirstPatient(key); more; more = session.GetNextPatient(key)) keys.push_back(key);
    return keys;
  }
  std::set<std::string> Files(CSession& session, const char* key) {
    std::set<std::string> names;
    // The same key goes to the first and to the next call. An empty or null key stands for all
    // patients, and an unknown key ends the loop at once. The set drops the listing order, but it
    // also merges equal file names from different folders.
    for (const SessionFile* file = session.GetFirstFile(key); file != nullptr; file = session.GetNextFile(key))
      names.insert(fs::path(file->path).filename().string());
    return names;
  }
};

TEST_F(SessionIndex, PatientKeysAreCapitalisedPartsAndAnonymousWithoutName) {
  // Only the first letter of each field is raised and the rest lowered, so "LE GOFF" becomes "Le
  // goff" and not "Le Goff". Without a first name no space is left at the end, and a first name
  // alone follows "Anonymous".
  const struct {
    const char *name, *firstName, *key;
  } cases[] = {
      {"DUPONT", "jean", "Dupont Jean"},
      {"dupont", "", "Dupont"},
      {"", "", "Anonymous"},
      {"", "marie", "Anonymous Marie"},
      {"\xe9lodie", "", "\xc9lodie"},            // CP1252 case tables: é -> É
      {"LE GOFF", "JEAN-PAUL", "Le goff Jean-paul"},
  };
  for (const auto& c : cases) {
    LibPatientInfo patient(c.name, c.firstName, 0, 0, "", "", "");
    EXPECT_EQ(CSession::MakePatient(patient).key, c.key) << c.name << "/" << c.firstName;
  }
}

TEST_F(SessionIndex, GroupsDocumentsOfTwoProgramsByPatient) {
  InstallPrograms({kKul, kKta});
  const std::string kul = DataFolder("Monday", kKul);
  const std::string kta = DataFolder("Monday", kKta);
  // The first two differ in the case of the names and in the program but make one patient. "c.KUL"
  // checks that the extension matches in any case, and d.kul without a patient line counts as
  // anonymous.
  Document(kul + "a.kul", "DUPONT", "jean", "after surgery");
  Document(kta + "b.kta", "Dupont", "Jean");
  Document(kul + "c.KUL", "MARTIN", "claire");
  Document(kul + "d.kul", nullptr);
  // Not documents of these programs, or hidden.
  Document(kul + "e.kta", "OTHER", "");
  Document(kul + "f.txt", "OTHER", "");
  Document(kul + ".g.kul", "HIDDEN", "");
  Document(kta + "h.kul", "OTHER", "");

  // The constructor reads the folders, so all documents have to be in place before this line.
  CSession session("Monday");
  EXPECT_EQ(Keys(session), (std::vector<std::string>{"Anonymous", "Dupont Jean", "Martin Claire"}));
  EXPECT_EQ(session.GetFileCount(), 4);
  EXPECT_EQ(Files(session, "Dupont Jean"), (std::set<std::string>{"a.kul", "b.kta"}));
  EXPECT_EQ(Files(session, "Dupont"), (std::set<std::string>{})) << "the exact key only";
  EXPECT_EQ(Files(session, ""), (std::set<std::string>{"a.kul", "b.kta", "c.KUL", "d.kul"}));
  EXPECT_EQ(Files(session, nullptr).size(), 4u);
  for (const SessionFile* file = session.GetFirstFile(nullptr); file != nullptr; file = session.GetNextFile(nullptr)) {
    const std::string name = fs::path(file->path).filename().string();
    // The program is the row number in the order of installation: kKul was first and is 0, kKta is
    // 1.
    EXPECT_EQ(file->program, name == "b.kta" ? 1 : 0) << name;
    EXPECT_EQ(file->path, (name == "b.kta" ? kta : kul) + name);
    EXPECT_GT(file->status.created, 0);
    if (name == "a.kul") {
      // The record keeps the patient line as text. Parsing it back must give the comment that
      // Document wrote, so the whole line was kept and not just the names.
      LibPatientInfo patient;
      patient.FromString(file->patientText.c_str());
      EXPECT_STREQ(patient.GetComment(), "after surgery");
    }
  }
  // InstallPrograms registered the program under its file name, so "Kul Analysis" cannot be the
  // registered name.
  EXPECT_EQ(CSession::GetDisplayName(0), "Kul Analysis");
  EXPECT_EQ(CSession::GetDisplayName(1), "Kta Analysis");
  EXPECT_FALSE(CSession::GetSmallIcon(0).IsNull());
  EXPECT_EQ(CSession::GetSmallIcon(0).GetSize().cx, 16);
}

TEST_F(SessionIndex, DocumentWithoutPatientLineIsAnonymousWhateverCameBefore) {
  InstallPrograms({kKul});
  const std::string kul = DataFolder("Monday", kKul);
  // Listing order is the file system's: several of each, so one without a line surely follows
  // a named one.
  for (int i = 0; i < 6; ++i) {
    Document(kul + "named" + std::to_string(i) + ".kul", "DUPONT", "jean");
    Document(kul + "plain" + std::to_string(i) + ".kul", nullptr);
  }
  CSession session("Monday");
  EXPECT_EQ(Keys(session), (std::vector<std::string>{"Anonymous", "Dupont Jean"}));
  EXPECT_EQ(Files(session, "Anonymous").size(), 6u);
  // The count of six alone could hide a swap, so the names are checked too: a named document must
  // not be listed as anonymous.
  for (const std::string& name : Files(session, "Anonymous")) EXPECT_EQ(name.rfind("plain", 0), 0u) << name;
}

TEST_F(SessionIndex, MissingDataFolderValueIsCreatedWithTheDefaultFolder) {
  InstallPrograms({kKul});
  registry_->SetCurrentSession("Friday");
  sys::RegistryValue value;
  const sys::RegistryPath key{"Software", "Torvi", "Kalimo", "Sessions", "Friday"};
  // The session is made current without DataFolder, so no path is stored for the program. This
  // makes sure of that, or the query after the index is built would prove nothing.
  ASSERT_FALSE(sys::Registry::Query(sys::RegistryHive::User, key, "torvi-roamix-kul.EXE", value));
  CSession session("Friday");
  EXPECT_EQ(session.GetFileCount(), 0);
  ASSERT_TRUE(sys::Registry::Query(sys::RegistryHive::User, key, "torvi-roamix-kul.EXE", value));
  LibFilePath defaults;
  // A null program asks for the session's default folder, which is what the new value must hold.
  // The folder must also exist on disk by then.
  registry_->GetSessionPath("Friday", nullptr, &defaults);
  EXPECT_EQ(value.text, defaults.GetFolder());
  EXPECT_TRUE(fs::is_directory(value.text));
}

TEST_F(SessionIndex, RemoveFileForgetsOnce) {
  InstallPrograms({kKul});
  const std::string kul = DataFolder("Monday", kKul);
  const std::string path = Document(kul + "a.kul", "DUPONT", "jean");
  Document(kul + "b.kul", "DUPONT", "jean");
  CSession session("Monday");
  // The result tells whether an entry was removed: 1 for the first call, 0 for a path that is
  // already gone and 0 for null.
  EXPECT_EQ(session.RemoveFile(path.c_str()), 1);
  EXPECT_EQ(session.RemoveFile(path.c_str()), 0);
  EXPECT_EQ(session.RemoveFile(nullptr), 0);
  EXPECT_EQ(Files(session, "Dupont Jean"), (std::set<std::string>{"b.kul"}));
  EXPECT_EQ(session.GetPatientCount(), 1) << "the patient stays";
}

TEST_F(SessionIndex, RowsKeepRegistryIndexesAndRowsWithoutExtensionIndexNothing) {
  // Row 0 cannot be opened, row 1 has no document extension, row 2 makes ".kul" documents.
  registry_->AddApplication("torvi-not-installed.EXE", "Missing");
  InstallPrograms({kPlain, kKul});
  const std::string kul = DataFolder("Monday", kKul);
  Document(kul + "a.kul", "DUPONT", "jean");
  // Whatever a row without extension would take from its folder ("*." matches names without
  // any): nothing of it is indexed.
  const std::string plain = DataFolder("Monday", kPlain);
  Document(plain + "loose", "OTHER", "");
  Document(plain + "x.kul", "OTHER", "");

  CSession session("Monday");
  ASSERT_EQ(CSession::GetProgramCount(), 3);
  EXPECT_EQ(BrowserProgram::GetRow(0)->executable, "torvi-not-installed.EXE");
  // The entry was registered as "Missing", yet its display name is empty: the registered name does
  // not stand in for a program that cannot be opened.
  EXPECT_EQ(BrowserProgram::GetRow(0)->displayName, "");
  EXPECT_EQ(BrowserProgram::GetRow(1)->documentExtension, "");
  EXPECT_EQ(BrowserProgram::GetRow(2)->documentExtension, "KUL");
  EXPECT_EQ(Files(session, nullptr), (std::set<std::string>{"a.kul"}));
  // The two rows without documents still count, so the only document carries 2 and not 0. Code
  // that looks a program up by this number depends on it.
  EXPECT_EQ(session.GetFirstFile(nullptr)->program, 2);
}

TEST_F(SessionIndex, TableIsReadAgainOnlyWhenNoIndexLives) {
  InstallPrograms({kKul});
  auto first = std::make_unique<CSession>("Monday");
  // Registered while first is alive, so the program table that first has built must not change
  // yet. The program is not linked into the applications folder, but a registered entry is enough
  // for a row.
  registry_->AddApplication("torvi-roamix-kta.EXE", "late");
  {
    CSession second("Monday");
    EXPECT_EQ(CSession::GetProgramCount(), 1) << "built once while an index lives";
    EXPECT_EQ(CSession::LivingCount(), 2);
  }
  // Second ended with its block, so this ends the last index and the count falls to 0. Only then
  // does building third read the registry again and find both programs.
  first.reset();
  EXPECT_EQ(CSession::LivingCount(), 0);
  CSession third("Monday");
  EXPECT_EQ(CSession::GetProgramCount(), 2);
}

}  // namespace
}  // namespace roamix::test
