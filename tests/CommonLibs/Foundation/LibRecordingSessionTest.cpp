/*
 * Checks that a recording session given just a session name collects the patient and the data
 * folder that LibRegistry stored under that name, and that the form without a name uses the
 * session "default".
 */
#include <gtest/gtest.h>

#include "KalimoLib.h"
#include "TestHome.h"

namespace {

TEST(LibRecordingSession, GathersNamePatientAndTheProgramsDataFolder) {
  torvi::test::ScopedTorviHome home;
  LibRegistry registry("Kalimo");
  LibPatientInfo patient("DUPONT", "MARIE", 2, 35, "/i/", nullptr, nullptr);
  registry.SetSessionPatient("clinic", &patient);
  LibFilePath folder;
  folder.SetFolder("/data/clinic");
  registry.SetSessionPath("clinic", "test_foundation.EXE", &folder);

  LibRecordingSession session("clinic");
  EXPECT_STREQ(session.GetName(), "clinic");
  EXPECT_STREQ(session.GetPatient().GetName(), "DUPONT");
  // SetFolder was given "/data/clinic"; the folder reads back with a slash at its end, so
  // comparisons must include it.
  EXPECT_STREQ(session.GetDataFolder().GetFolder(), "/data/clinic/");

  LibRecordingSession current;  // "default", made with an empty patient and the default folder
  EXPECT_STREQ(current.GetName(), "default");
  EXPECT_TRUE(current.GetPatient().IsEmpty());
  EXPECT_EQ(std::string(current.GetDataFolder().GetFolder()), home.Path() + "/home/Records/");
  LibFilePath stored;
  registry.GetSessionPath("default", "TEST_FOUNDATION.exe", &stored);
  EXPECT_EQ(std::string(stored.GetFolder()), home.Path() + "/home/Records/");
}

}  // namespace
