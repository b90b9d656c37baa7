#include "LibPatientInfo.h"

#include <gtest/gtest.h>

#include "FileIo.h"
#include "LibRegistry.h"
#include "PrivateProfile.h"
#include "TestHome.h"
#include "Trace.h"

namespace {

const char* kIncomplete = "Warning ! patient info string is incomplete";

struct Expected {
  const char* name;
  const char* firstName;
  int sex;
  int age;
  const char* content;
  const char* comment;
  const char* keys;
};

void ExpectFields(const LibPatientInfo& p, const Expected& e) {
  EXPECT_STREQ(p.GetName(), e.name);
  EXPECT_STREQ(p.GetFirstName(), e.firstName);
  EXPECT_EQ(p.GetSex(), e.sex);
  EXPECT_EQ(p.GetAge(), e.age);
  EXPECT_STREQ(p.GetContent(), e.content);
  EXPECT_STREQ(p.GetComment(), e.comment);
  EXPECT_STREQ(p.GetKeys(), e.keys);
}

TEST(LibPatientInfo, ReadsBracketTextAsFarAsItGoes) {
  struct Case {
    const char* text;
    Expected expected;
    bool incomplete;
  } cases[] = {
      {"[SMITH][JOHN][1][42][/a/][hoarse voice][dysphonia,nodule]",
       {"SMITH", "JOHN", 1, 42, "/a/", "hoarse voice", "dysphonia;nodule;"}, false},
      {"[SMITH][JOHN][1][42][/a/][c][k1;k2;]", {"SMITH", "JOHN", 1, 42, "/a/", "c", "k1;k2;"}, false},
      {"[SMITH][JOHN][2]", {"SMITH", "JOHN", 2, 0, "", "", ""}, true},
      {"[][][][][][][]", {"", "", 0, 0, "", "", ""}, false},
      {"[A][][0][0][][][]", {"A", "", 0, 0, "", "", ""}, false},
      {"", {"", "", 0, 0, "", "", ""}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    torvi::TraceCapture trace;
    LibPatientInfo patient;
    patient.SetComment("left over");
    patient.FromString(c.text);
    ExpectFields(patient, c.expected);
    EXPECT_EQ(trace.Contains(kIncomplete), c.incomplete);
  }
  LibPatientInfo empty;
  empty.FromString("[][][][][][][]");
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(LibPatientInfo, ReadsTheOldCommaForm) {
  torvi::TraceCapture trace;
  LibPatientInfo patient;
  patient.FromOldString("/i/", "DUPONT,MARIE,2,35,after surgery");
  ExpectFields(patient, {"DUPONT", "MARIE", 2, 35, "/i/", "after surgery", ""});
  EXPECT_FALSE(trace.Contains(kIncomplete));
  patient.FromOldString("/i/", "DUPONT,,2,35,after surgery");  // an empty field shifts the rest
  ExpectFields(patient, {"DUPONT", "2", 35, 0, "/i/", "", ""});
  EXPECT_TRUE(trace.Contains(kIncomplete));
}

TEST(LibPatientInfo, WritesTheBracketTextAndCutsOverlongFields) {
  LibPatientInfo patient("smith ", "john", 1, 42, "/a/", "comment", "a,b");
  EXPECT_STREQ(patient.ToString(), "[SMITH][JOHN][1][42][/a/][comment][a;b;]");
  LibPatientInfo copy;
  copy.Copy(patient);
  EXPECT_STREQ(copy.ToString(), patient.ToString());

  // A record from a file with fields far over their widths.
  const std::string longName(300, 'N'), longComment(500, 'c');
  const std::string text = "[" + longName + "][F][1][2][" + std::string(200, 'k') + "][" + longComment + "][" +
                           std::string(200, 'x') + "]";
  ASSERT_TRUE(torvi::io::WriteAllAtomic(torvi::test::Home() + "/patient.txt", text));
  std::string read;
  ASSERT_TRUE(torvi::io::ReadAll(torvi::test::Home() + "/patient.txt", read));
  LibPatientInfo cut;
  cut.FromString(read.c_str());
  EXPECT_EQ(std::string(cut.GetName()), longName.substr(0, 79));
  EXPECT_EQ(std::string(cut.GetComment()), longComment.substr(0, 119));
  EXPECT_EQ(std::string(cut.GetContent()).size(), 79u);
  EXPECT_EQ(std::string(cut.GetKeys()).size(), 79u);
  LibPatientInfo again;
  again.FromString(cut.ToString());
  EXPECT_STREQ(again.ToString(), cut.ToString());
}

TEST(LibPatientInfo, NormalizesKeys) {
  struct Case {
    const char* keys;
    const char* normalized;
  } cases[] = {
      {"a,b;c", "a;b;c;"}, {"a;;b,,", "a;b;"}, {"vocal fold, nodule", "vocal fold; nodule;"}, {"", ""}, {",;", ",;"},
  };
  for (const auto& c : cases) {
    LibPatientInfo patient;
    patient.SetKeys(c.keys);
    patient.NormalizeKeys();
    EXPECT_STREQ(patient.GetKeys(), c.normalized) << c.keys;
  }
}

TEST(LibPatientInfo, MakesPrefixesOfLettersOnly) {
  struct Case {
    const char* name;
    const char* firstName;
    int sex;
    const char* prefix;
  } cases[] = {
      {"ABCD", "EFG", 1, "ADEM"}, {"", "", 0, "XXXX"},      {"b", "", 2, "BBXF"},
      {"../..", "/x", 1, "XXXM"}, {"\xE9lodie", "\xE9", 2, "\xC9" "E\xC9" "F"},
      {"O'NEIL ", "5", 3, "OXXX"},
  };
  for (const auto& c : cases) {
    LibPatientInfo patient;
    patient.SetName(c.name);
    patient.SetFirstName(c.firstName);
    patient.SetSex(c.sex);
    EXPECT_STREQ(patient.MakeFilePrefix(), c.prefix) << c.name;
  }
}

TEST(LibPatientInfo, MakesFileNamesFromThePrefixCounter) {
  torvi::test::ScopedTorviHome home;
  LibRegistry registry("Kalimo");
  LibPatientInfo patient("SMITH", "JOHN", 1, 40, nullptr, nullptr, nullptr);
  EXPECT_STREQ(patient.MakeFileName(), "SHJM0000");
  for (int i = 0; i < 7; ++i) registry.IncrementPatientCounter("SHJM");
  EXPECT_STREQ(patient.MakeFileName(), "SHJM0007");
  const std::string counters = home.Path() + "/home/Records/KalimoBase.ini";
  ASSERT_TRUE(torvi::io::Exists(counters));
  ASSERT_TRUE(torvi::sys::WritePrivateProfileString("Patients", "SHJM", "12345", counters));
  EXPECT_STREQ(patient.MakeFileName(), "SHJM12345");
}

}  // namespace
