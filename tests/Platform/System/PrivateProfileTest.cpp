/*
 * Exercises settings kept in INI files and the per-program profile kept in the user's registry
 * hive. The tests work on three levels: IniFile parses and formats text in memory, the
 * PrivateProfile functions read and write one value in a file for each call, and
 * ApplicationProfile stores typed values under the name set beforehand. Several tests also read
 * the file itself, so its exact text is part of what is fixed.
 */
#include "PrivateProfile.h"

#include <gtest/gtest.h>

#include "ApplicationProfile.h"
#include "FileIo.h"
#include "SuiteFolders.h"
#include "TestHome.h"

namespace sys = torvi::sys;
namespace io = torvi::io;

namespace {

class PrivateProfileTest : public ::testing::Test {
 protected:
  // A new fixture is built for each test, so the home is set up anew each time and ends with the
  // test.
  torvi::test::ScopedTorviHome home_;
};

TEST_F(PrivateProfileTest, ReadsAsTheSystemDoesAndKeepsWhatItDoesNotUnderstand) {
  sys::IniFile file;
  // Mixes bare LF and CRLF on purpose; Format below writes CRLF throughout.
  file.Parse("; written by hand\n[Editor]\nCurrentSubject = \"SMITH,JOHN\" \nRecordServer=/bin/Tapiro.exe\n\n[Use]\r\nResultDisk=C:\r\n");
  std::string value;
  ASSERT_TRUE(file.Get("editor", "CURRENTSUBJECT", value));
  // Get strips the quotes and the blank after them, while Format still returns the untouched line
  // as it was written.
  EXPECT_EQ(value, "SMITH,JOHN");
  EXPECT_FALSE(file.Get("Editor", "HearServer", value));
  EXPECT_FALSE(file.Get("Missing", "ResultDisk", value));
  file.Set("EDITOR", "hearserver", "/bin/Listra.exe");
  // The CR and the LF each become a space, so a value cannot start a line of its own. The line
  // keeps its place but takes the new spelling of the key.
  file.Set("editor", "recordserver", "new\r\nline");
  file.Set("Patients", "SHJM", "8");
  EXPECT_EQ(file.Format(),
            "; written by hand\r\n[Editor]\r\nCurrentSubject = \"SMITH,JOHN\" \r\nrecordserver=new  line\r\n"
            "hearserver=/bin/Listra.exe\r\n\r\n[Use]\r\nResultDisk=C:\r\n\r\n[Patients]\r\nSHJM=8\r\n");
  EXPECT_TRUE(file.Remove("use", "resultdisk"));
  EXPECT_EQ(file.Keys("Use").size(), 0u);
}

TEST_F(PrivateProfileTest, ANameWithoutFolderLivesInTheConfigurationFolder) {
  EXPECT_EQ(sys::PrivateProfilePath("kermadel.ini"), sys::ConfigFolder() + "/kermadel.ini");
  EXPECT_EQ(sys::PrivateProfilePath("../wuvo.ini"), "../wuvo.ini");
  // Only a forward slash marks a folder here. A name with backslashes counts as a bare name and
  // stays in the configuration folder.
  EXPECT_EQ(sys::PrivateProfilePath("..\\..\\wuvo.ini"), sys::ConfigFolder() + "/..\\..\\wuvo.ini");
  ASSERT_TRUE(sys::WritePrivateProfileString("Use", "ResultPath", "/data/", "wuvo.ini"));
  EXPECT_EQ(sys::GetPrivateProfileString("USE", "resultpath", "none", "wuvo.ini"), "/data/");
  std::string text;
  ASSERT_TRUE(io::ReadAll(sys::ConfigFolder() + "/wuvo.ini", text));
  EXPECT_EQ(text, "[Use]\r\nResultPath=/data/\r\n");
  // A null value removes the key, so the next read falls back to its default.
  ASSERT_TRUE(sys::WritePrivateProfileString("Use", "ResultPath", nullptr, "wuvo.ini"));
  EXPECT_EQ(sys::GetPrivateProfileString("Use", "ResultPath", "none", "wuvo.ini"), "none");
  const std::string full = home_.Path() + "/KalimoBase.ini";
  ASSERT_TRUE(sys::WritePrivateProfileString("Patients", "ADEM", "12", full));
  EXPECT_EQ(sys::GetPrivateProfileInt("patients", "adem", 0, full), 12);
  EXPECT_EQ(sys::GetPrivateProfileInt("patients", "none", -5, full), -5);
}

TEST_F(PrivateProfileTest, AFailedSaveKeepsThePreviousFile) {
  ASSERT_TRUE(sys::WritePrivateProfileString("Editor", "CurrentSubject", "A", "kermadel.ini"));
  // The fault is set after the first save has succeeded, so only the second one meets it.
  io::ScopedFaults faults({"kermadel.ini", false, -1, 28, true});
  EXPECT_FALSE(sys::WritePrivateProfileString("Editor", "CurrentSubject", "B", "kermadel.ini"));
  EXPECT_EQ(sys::GetPrivateProfileString("Editor", "CurrentSubject", "", "kermadel.ini"), "A");
}

TEST_F(PrivateProfileTest, ApplicationProfileKeepsTypesUnderTheProgramsKey) {
  sys::ApplicationProfile::SetApplicationName("Prosody");
  ASSERT_TRUE(sys::ApplicationProfile::WriteInt("Settings", "FilterIndex", -3));
  ASSERT_TRUE(sys::ApplicationProfile::WriteString("Settings", "F0 MaxScale", "500.000000"));
  EXPECT_EQ(sys::ApplicationProfile::GetInt("settings", "filterindex", 9), -3);
  EXPECT_EQ(sys::ApplicationProfile::GetInt("Settings", "F0 MaxScale", 9), 9) << "a text is no number";
  EXPECT_EQ(sys::ApplicationProfile::GetString("Settings", "F0 MaxScale", ""), "500.000000");
  EXPECT_EQ(sys::ApplicationProfile::GetString("Settings", "missing", "def"), "def");
  ASSERT_TRUE(sys::ApplicationProfile::WriteString("Settings", "F0 MaxScale", nullptr));
  EXPECT_EQ(sys::ApplicationProfile::GetString("Settings", "F0 MaxScale", "gone"), "gone");
  ASSERT_TRUE(sys::ApplicationProfile::WriteRecentFiles({"/a.kta", "", "/c.kta"}));
  // The list is filled up to the four entries asked for, and an empty entry keeps its position.
  EXPECT_EQ(sys::ApplicationProfile::ReadRecentFiles(4), (std::vector<std::string>{"/a.kta", "", "/c.kta", ""}));
  std::string text;
  ASSERT_TRUE(io::ReadAll(sys::ConfigFolder() + "/user.reg", text));
  // -3 is stored as its 32-bit two's complement, fffffffd.
  EXPECT_NE(text.find("[Software\\Torvi\\Prosody\\Settings]\r\n\"FilterIndex\"=dword:fffffffd"), std::string::npos);
  EXPECT_NE(text.find("[Software\\Torvi\\Prosody\\Recent File List]"), std::string::npos);
  // The application name is shared by the whole process, so it is cleared for the tests that
  // follow.
  sys::ApplicationProfile::SetApplicationName({});
}

}  // namespace
