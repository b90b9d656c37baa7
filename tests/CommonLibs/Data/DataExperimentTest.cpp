/*
 * Exercises a key=value text document that opens with a fixed header line. It is loaded from a
 * file, serialized through an archive, or scanned by a reader that hands the SUBJECT text to a
 * patient record and leaves the entries empty. Values set through typed setters are kept as text,
 * written out, read back and compared as whole maps. The files go to the test home, and table rows
 * reuse one name, so each write has to replace the earlier content.
 */
#include "DataExperiment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "FileIo.h"
#include "LibPatientInfo.h"
#include "TestHome.h"

namespace io = torvi::io;

namespace {

using Map = std::map<std::string, std::string>;

// Copies the entries into an ordered map, so that comparisons do not depend on the container
// behind GetEntries.
Map AsMap(const DataExperiment& e) { return Map(e.GetEntries().begin(), e.GetEntries().end()); }

// Returns the path even when the write failed: EXPECT_TRUE records the failure and lets the test
// go on.
std::string Write(const std::string& name, const std::string& text) {
  const std::string path = torvi::test::PathInHome(name);
  EXPECT_TRUE(io::WriteAllAtomic(path, text));
  return path;
}

// A patient record as the documents' readers see it: only its bracket parser matters here.
struct PatientStub {
  // Starts with a text no case supplies, so a reader that did not call FromString differs from one
  // that passed an empty subject.
  std::string parsed = "untouched";
  int calls = 0;
  void FromString(const char* text) {
    parsed = text;
    ++calls;
  }
};

TEST(DataExperimentTest, ReadingTable) {
  struct Case {
    const char* name;
    std::string text;
    int loaded;
    Map entries;
  } cases[] = {
      {"header only", "TORVI Experiment File\n", 1, {}},
      {"header without line end", "TORVI Experiment File", 1, {}},
      {"empty file", "", 0, {}},
      {"wrong-case header", "TORVI experiment file\nA=1\n", 0, {}},
      {"entries with CRLF", "TORVI Experiment File\r\nA=1\r\nB=x=y\r\nC=\r\n", 1, {{"A", "1"}, {"B", "x=y"}, {"C", ""}}},
      {"duplicate key: the later wins", "TORVI Experiment File\nA=1\nA=2\n", 1, {{"A", "2"}}},
      {"malformed lines go under the empty key", "TORVI Experiment File\nno equals\n", 1, {{"", "no equals"}}},
      {"leading equals", "TORVI Experiment File\n=value\n", 1, {{"", "value"}}},
      {"nothing trimmed", "TORVI Experiment File\n A = b \n", 1, {{" A ", " b "}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("read.kta", c.text);
    DataExperiment e;
    // A leftover entry that must be gone after Load, also when the header is refused: those rows
    // expect an empty map along with result 0.
    e.SetInt("stale", 1);
    EXPECT_EQ(e.Load(path.c_str()), c.loaded);
    EXPECT_EQ(AsMap(e), c.entries);
    EXPECT_EQ(DataExperiment::IsExperimentFile(path.c_str()), c.loaded);
    DataExperiment constructed(path.c_str());
    EXPECT_EQ(constructed.IsValid(), c.loaded);
  }
  // The header has to be the whole first line; a longer line that begins with it is refused.
  EXPECT_EQ(DataExperiment::IsExperimentFile(Write("long.kta", "TORVI Experiment File and more\n").c_str()), 0);
  EXPECT_EQ(DataExperiment::IsExperimentFile(torvi::test::PathInHome("absent.kta").c_str()), 0);
  DataExperiment absent;
  EXPECT_EQ(absent.Load(torvi::test::PathInHome("absent.kta").c_str()), 0);
}

TEST(DataExperimentTest, TypedValuesAndRefusedTexts) {
  DataExperiment e;
  EXPECT_EQ(e.SetFloat("F", 1.5f), 1);
  // The float is kept as text with six decimals, so GetInt can read the same entry and stops at
  // the decimal point: 1.500000 gives 1.
  EXPECT_EQ(e.GetEntries().at("F"), "1.500000");
  int i = 0;
  EXPECT_EQ(e.GetInt("F", &i), 1);
  EXPECT_EQ(i, 1);
  float f = 0;
  EXPECT_EQ(e.GetFloat("F", &f), 1);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(e.SetInt("I", -42), 1);
  EXPECT_EQ(e.GetInt("I", &i), 1);
  EXPECT_EQ(i, -42);
  EXPECT_EQ(e.SetFormatted("VIEW1", "%d %d %.1f", 3, 4, 2.5), 1);
  EXPECT_EQ(e.GetEntries().at("VIEW1"), "3 4 2.5");
  // Formatted text is cut rather than refused: 600 characters leave 511, and the call still
  // returns 1.
  EXPECT_EQ(e.SetFormatted("LONG", "%s", std::string(600, 'x').c_str()), 1);
  EXPECT_EQ(e.GetEntries().at("LONG").size(), 511u);

  char small[5] = "????";
  EXPECT_EQ(e.GetString("VIEW1", small, sizeof small), 1);
  EXPECT_STREQ(small, "3 4 ");  // cut to the buffer
  i = 77;
  // A missing key returns 0 and leaves the caller's variable alone, so a default set beforehand
  // survives.
  EXPECT_EQ(e.GetInt("missing", &i), 0);
  EXPECT_EQ(i, 77);
  EXPECT_EQ(e.GetString("missing", small, sizeof small), 0);

  // Texts the file format cannot hold are refused, so a saved file always reloads.
  EXPECT_EQ(e.SetString("A=B", "v"), 0);
  EXPECT_EQ(e.SetString("A\nB", "v"), 0);
  EXPECT_EQ(e.SetString("A", "line\nbreak"), 0);
  EXPECT_EQ(e.SetString("A", "carriage\r"), 0);
  EXPECT_EQ(e.GetEntries().count("A"), 0u);
}

TEST(DataExperimentTest, SaveAndSerializeRoundTrip) {
  DataExperiment e;
  e.SetString("SUBJECT", "[DOE][JOHN][1][40][a][b][k;]");
  // An entry under the empty key has to come back under that key. So does a value with its own
  // equals signs, because a line is split at the first one.
  e.SetString("", "malformed survives");
  e.SetString("EQ", "a=b=c");
  e.SetFloat("CURSORPOS", 123.25f);
  for (int k = 0; k < 50; ++k) e.SetInt(("K" + std::to_string(k)).c_str(), k);
  const std::string path = torvi::test::PathInHome("saved.kta");
  ASSERT_EQ(e.Save(path.c_str()), 1);
  std::string text;
  ASSERT_TRUE(io::ReadAll(path, text));
  EXPECT_EQ(text.rfind("TORVI Experiment File\r\n", 0), 0u);
  DataExperiment loaded(path.c_str());
  EXPECT_EQ(loaded.IsValid(), 1);
  EXPECT_EQ(AsMap(loaded), AsMap(e));
  EXPECT_EQ(loaded.GetFileStatus().size, static_cast<std::int64_t>(text.size()));
  EXPECT_NE(loaded.GetFileStatus().fullPath.find("saved.kta"), std::string::npos);

  // Through an archive: LF line ends, and loading ignores what the first line holds.
  struct MemoryArchive : DataArchive {
    // One object plays both directions. Writing appends to bytes without moving position, so once
    // the flag is cleared reading starts at 0; at the end of the bytes Read returns 0.
    bool storing = true;
    std::string bytes;
    std::size_t position = 0;
    bool IsStoring() const override { return storing; }
    std::size_t Read(void* buffer, std::size_t count) override {
      const std::size_t n = std::min(count, bytes.size() - position);
      std::memcpy(buffer, bytes.data() + position, n);
      position += n;
      return n;
    }
    bool Write(const void* data, std::size_t count) override {
      bytes.append(static_cast<const char*>(data), count);
      return true;
    }
  } archive;
  e.Serialize(archive);
  EXPECT_EQ(archive.bytes.find('\r'), std::string::npos);
  archive.storing = false;
  archive.bytes.replace(0, std::strlen(DataExperiment::kHeader), "anything");
  DataExperiment fromArchive;
  fromArchive.SetInt("stale", 1);
  fromArchive.Serialize(archive);
  EXPECT_EQ(AsMap(fromArchive), AsMap(e));

  // A failed save keeps the previous file whole.
  DataExperiment other;
  other.SetInt("X", 1);
  // Each fault setting holds for one pass, since ScopedFaults lives in the loop body. The file is
  // compared after all three failed saves, so damage by any of them shows.
  for (io::Faults faults : {io::Faults{"", true}, io::Faults{"", false, 10}, io::Faults{"", false, -1, 28, true}}) {
    io::ScopedFaults scoped(faults);
    EXPECT_EQ(other.Save(path.c_str()), 0);
  }
  std::string after;
  ASSERT_TRUE(io::ReadAll(path, after));
  EXPECT_EQ(after, text);
}

TEST(DataExperimentTest, PatientOnlyReaderTakesTheSubjectLine) {
  struct Case {
    const char* name;
    std::string text;
    int calls;
    std::string parsed;
  } cases[] = {
      {"LF", "TORVI Experiment File\nA=1\nSUBJECT=[DOE][JOHN]\nB=2\n", 1, "[DOE][JOHN]"},
      {"CRLF", "TORVI Experiment File\r\nSUBJECT=[DOE][JOHN][1]\r\n", 1, "[DOE][JOHN][1]"},
      {"empty subject", "TORVI Experiment File\nSUBJECT=\n", 1, ""},
      {"only at a line start", "TORVI Experiment File\nNOTE=SUBJECT=[X]\n", 0, "untouched"},
      {"none", "TORVI Experiment File\nA=1\n", 0, "untouched"},
      {"last line without line end", "x\nSUBJECT=[A]", 1, "[A]"},
      {"over-long", "TORVI Experiment File\nSUBJECT=" + std::string(2000, 'p') + "\n", 1, std::string(1023, 'p')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("patient.kta", c.text);
    PatientStub patient;
    DataExperiment e(path.c_str(), &patient);
    // This reader does not insist on the header: the row whose first line is x is valid too. An
    // over-long subject is cut to 1023 characters and still gives a single call, so its rest is
    // not taken for another subject.
    EXPECT_EQ(e.IsValid(), 1);
    EXPECT_EQ(patient.calls, c.calls);
    EXPECT_EQ(patient.parsed, c.parsed);
    EXPECT_TRUE(e.GetEntries().empty());
    EXPECT_EQ(e.GetFileStatus().size, static_cast<std::int64_t>(c.text.size()));
  }
  // With the suite's patient record: a document saved with its subject gives the patient back.
  DataExperiment document;
  document.SetString("SUBJECT", "[DOE][JOHN][1][40][vowel a][note][k1;k2;]");
  const std::string saved = torvi::test::PathInHome("document.kta");
  ASSERT_EQ(document.Save(saved.c_str()), 1);
  LibPatientInfo record;
  DataExperiment reader(saved.c_str(), &record);
  EXPECT_STREQ(record.GetName(), "DOE");
  EXPECT_STREQ(record.GetKeys(), "k1;k2;");

  PatientStub patient;
  DataExperiment missing(torvi::test::PathInHome("absent.kta").c_str(), &patient);
  // Without a file the record gets no call at all, so the caller keeps what it held.
  EXPECT_EQ(missing.IsValid(), 0);
  EXPECT_EQ(patient.calls, 0);
}

}  // namespace
