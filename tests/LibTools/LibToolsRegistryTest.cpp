/*
 * Checks the editor's settings class against the registry hives it writes. Values are set or read
 * through LibToolsRegistry and then looked up a second way, by loading the hive directly, so a
 * test sees what was stored and not just what the class returns. Reading a value that is absent
 * normally stores the default given, which makes the order of calls matter: the first default wins
 * over later ones. The last test follows the single process-wide instance as it is made on demand,
 * replaced and destroyed.
 */
#include "LibToolsRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "ApplicationProfile.h"
#include "DebugAssert.h"
#include "FileIo.h"
#include "Registry.h"
#include "TestHome.h"
#include "Trace.h"

using chunkel::LibToolsRegistry;
namespace sys = torvi::sys;

namespace {

// User and machine values lie directly under this key, while profile values go one level deeper,
// under "Settings".
const sys::RegistryPath kEditorKey{"Software", "Zuvdev", "Chunkel"};
const sys::RegistryPath kSettings{"Software", "Zuvdev", "Chunkel", "Settings"};

// A fresh home per test, set up as the editor sets itself up: its profile under the registry
// key "Zuvdev" and the application "Chunkel".
class LibToolsRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::ApplicationProfile::SetRegistryKey("Zuvdev");
    sys::ApplicationProfile::SetApplicationName("Chunkel");
  }
  // The two names are shared by the whole process, so they are put back for the tests that run
  // afterwards.
  void TearDown() override {
    sys::ApplicationProfile::SetRegistryKey("Torvi");
    sys::ApplicationProfile::SetApplicationName({});
  }
  // Loads the hive anew at each call and returns a pointer into a static tree, or null when the
  // key or the value is absent. The next call reloads that tree, so use a result before calling
  // again.
  static const sys::RegistryValue* Stored(sys::RegistryHive hive, const sys::RegistryPath& key, const std::string& name) {
    static sys::RegistryKey root;
    sys::Registry::Load(hive, root);
    const sys::RegistryKey* found = root.FindPath(key);
    return found ? found->Value(name) : nullptr;
  }

  // As a member it exists before SetUp runs and lasts until after TearDown, so both work inside
  // the temporary home.
  torvi::test::ScopedTorviHome home_;
};

TEST_F(LibToolsRegistryTest, ProfileValuesTakeTheirDefaultsAndStoreThem) {
  LibToolsRegistry registry("Chunkel", "Zuvdev");
  EXPECT_EQ(registry.GetProfileInt("OpenMostRecentIndexFilter", 1), 1);
  const sys::RegistryValue* stored = Stored(sys::RegistryHive::User, kSettings, "OpenMostRecentIndexFilter");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, sys::RegistryValue::Dword(1));
  // The 1 stored by the first read is found, so the new default 3 is ignored.
  EXPECT_EQ(registry.GetProfileInt("OpenMostRecentIndexFilter", 3), 1);

  registry.WriteProfileInt("OpenMostRecentIndexFilter", -32768);
  // The number -32768 counts as absent, so the default 2 is returned and also stored in its place.
  // That is why the next read, with default 5, still gives 2.
  EXPECT_EQ(registry.GetProfileInt("OpenMostRecentIndexFilter", 2), 2) << "-32768 reads as missing";
  EXPECT_EQ(registry.GetProfileInt("OpenMostRecentIndexFilter", 5), 2);

  registry.WriteProfileString("OpenMostRecentDirectory", "");
  EXPECT_STREQ(registry.GetProfileString("OpenMostRecentDirectory", "c:"), "c:") << "an empty text reads as missing";
  EXPECT_EQ(*Stored(sys::RegistryHive::User, kSettings, "OpenMostRecentDirectory"), sys::RegistryValue::String("c:"));
  EXPECT_STREQ(registry.GetProfileString("Unset", ""), "");

  EXPECT_FLOAT_EQ(registry.GetProfileFloat("Gain", 2.5f), 2.5f);
  // Floating-point values are kept as text with six decimals, not as a binary value.
  EXPECT_EQ(*Stored(sys::RegistryHive::User, kSettings, "Gain"), sys::RegistryValue::String("2.500000"));
  registry.WriteProfileFloat("Gain", -0.25f);
  EXPECT_FLOAT_EQ(registry.GetProfileFloat("Gain", 1.0f), -0.25f);
}

TEST_F(LibToolsRegistryTest, UserAndMachineValuesLiveUnderTheEditorsOwnKey) {
  LibToolsRegistry registry("Chunkel", "Zuvdev");
  EXPECT_STREQ(registry.GetUserString("LastFolder", "/rec/"), "/rec/");
  EXPECT_EQ(*Stored(sys::RegistryHive::User, kEditorKey, "LastFolder"), sys::RegistryValue::String("/rec/"))
      << "the default is written back";
  EXPECT_STREQ(registry.GetUserString("LastFolder", "/other/"), "/rec/");
  // A null default means there is nothing to write back: the caller gets an empty text and no
  // value is created.
  EXPECT_STREQ(registry.GetUserString("NoDefault", nullptr), "");
  EXPECT_EQ(Stored(sys::RegistryHive::User, kEditorKey, "NoDefault"), nullptr);

  registry.SetUserInt("Rate", 44100);
  // A value of the wrong type yields the default, but unlike an absent value it is left as stored,
  // so reading by mistake as text does not destroy the number.
  EXPECT_STREQ(registry.GetUserString("Rate", "x"), "x") << "a number is no text";
  EXPECT_EQ(*Stored(sys::RegistryHive::User, kEditorKey, "Rate"), sys::RegistryValue::Dword(44100))
      << "and is not overwritten";
  EXPECT_EQ(registry.GetUserInt("Rate", 8000), 44100);
  EXPECT_EQ(registry.GetUserInt("Channels", 2), 2);
  EXPECT_EQ(registry.GetUserInt("Channels", 1), 2);
  registry.SetUserString("Rate2", "fast");
  // The reverse case: a stored text read as a number gives the default too.
  EXPECT_EQ(registry.GetUserInt("Rate2", 7), 7);

  const std::string whole(300, 'v');
  registry.SetUserString("Long", whole.c_str());
  EXPECT_EQ(std::string(registry.GetUserString("Long", "")), whole) << "texts come back whole";
  EXPECT_EQ(std::string(registry.ReadString(sys::RegistryHive::User, "Software\\Zuvdev\\Chunkel", "Long")), whole);

  EXPECT_EQ(registry.GetMachineInt("Installed", 1), 1);
  EXPECT_EQ(*Stored(sys::RegistryHive::Machine, kEditorKey, "Installed"), sys::RegistryValue::Dword(1));
  registry.SetMachineString("Folder", "/opt/chunkel/");
  EXPECT_STREQ(registry.GetMachineString("Folder", ""), "/opt/chunkel/");
  EXPECT_EQ(registry.ReadDword(sys::RegistryHive::Machine, "Software\\Zuvdev\\Chunkel", "Installed"), 1u);
  // The direct read has no default argument; a text under that name gives 0.
  EXPECT_EQ(registry.ReadDword(sys::RegistryHive::Machine, "Software\\Zuvdev\\Chunkel", "Folder"), 0u);
  EXPECT_STREQ(registry.ReadString(sys::RegistryHive::User, "Software\\Zuvdev\\Nothing", "Long"), "");
  EXPECT_FALSE(sys::Registry::KeyExists(sys::RegistryHive::User, {"Software", "Zuvdev", "Nothing"}))
      << "reading any key creates nothing";

  for (auto hive : {sys::RegistryHive::User, sys::RegistryHive::Machine}) {
    EXPECT_FALSE(sys::Registry::KeyExists(hive, {"Software", "Torvi"})) << "nothing lands in the suite's key";
  }
}

TEST_F(LibToolsRegistryTest, AMachineValueTheHiveCannotTakeIsACheckNotAUserValue) {
  LibToolsRegistry registry("Chunkel", "Zuvdev");
  // The failure count runs on through the whole process, so it is compared with its value before
  // the write.
  const int failures = torvi::AssertionFailureCount();
  {
    // The fault covers the machine hive for this block alone; the reads below run without it and
    // find nothing stored.
    torvi::io::ScopedFaults readOnly({"machine.reg", true});
    registry.SetMachineInt("Installed", 1);
  }
  EXPECT_GT(torvi::AssertionFailureCount(), failures) << "the failure is reported";
  EXPECT_EQ(registry.GetMachineInt("Installed", 0), 0);
  EXPECT_EQ(Stored(sys::RegistryHive::User, kEditorKey, "Installed"), nullptr) << "no fallback to the user's key";
}

TEST_F(LibToolsRegistryTest, OneInstancePerProcess) {
  torvi::TraceCapture trace;
  // No registry has been built yet, so this call makes one and traces a warning about it.
  LibToolsRegistry* made = LibToolsRegistry::GetInstance();
  EXPECT_TRUE(trace.Contains("Warning : registry was not created"));
  EXPECT_EQ(LibToolsRegistry::GetInstance(), made);
  EXPECT_STREQ(made->GetRuntimeClassName(), "LibToolsRegistry");
  {
    // After this line `made` points to a deleted object and must not be used.
    LibToolsRegistry owned("Chunkel", "Zuvdev");  // deletes the one made on demand
    EXPECT_TRUE(trace.Contains("Warning, instance registry re-created"));
    EXPECT_EQ(LibToolsRegistry::GetInstance(), &owned);
    {
      LibToolsRegistry second;  // replaces, but does not delete, its owner's instance
      EXPECT_EQ(LibToolsRegistry::GetInstance(), &second);
      // New names take effect for later calls: "Seen" lands under "Other", which is why the first
      // instance does not find it under "Chunkel" below.
      second.SetNames("Other", "Zuvdev");
      second.SetUserInt("Seen", 1);
      EXPECT_EQ(*Stored(sys::RegistryHive::User, {"Software", "Zuvdev", "Other"}, "Seen"), sys::RegistryValue::Dword(1));
    }
    EXPECT_EQ(owned.GetUserInt("Seen", 0), 0) << "the first one keeps its names";
  }
  // The same warning was traced at the start of the test, so the old trace has to go before it is
  // checked again.
  trace.Clear();
  // Both registries on the stack are destroyed by now and the instance went with them, so a new
  // one without names is made.
  LibToolsRegistry* again = LibToolsRegistry::GetInstance();
  EXPECT_TRUE(trace.Contains("Warning : registry was not created"));
  EXPECT_STREQ(again->GetUserString("Nameless", "d"), "d") << "a key without names gives the defaults";
  // Made on demand, this instance has no owner, so the test deletes it to keep it from lasting
  // into later tests.
  delete again;
}

}  // namespace
