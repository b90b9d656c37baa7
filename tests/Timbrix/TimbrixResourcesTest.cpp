// The program's resources as the manager and the browser read them from the executable file,
// without running it: icon 128, string 128 (the document template string), the file filter and
// the version block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LibVersionInfo.h"
#include "ResourceTable.h"

TEST(TimbrixResources, ExecutableCarriesIconTemplateStringAndVersion) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Timbrix";
  torvi::sys::ResourceTable table;
  if (bin == nullptr || !table.ReadFromFile(program)) GTEST_SKIP() << "the program is not built here";

  const auto* icon = table.Find(torvi::sys::ResourceTable::kIcon, "128");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->data.substr(1, 3), "PNG");
  const auto* templateString = table.Find(torvi::sys::ResourceTable::kString, "128");
  ASSERT_NE(templateString, nullptr);
  EXPECT_EQ(templateString->data,
            "Timbrix\n\nTimbrix\nTimbrix files  (*.kta)\n.kta\nTimbrix.Document\nTimbrix Document");
  const auto* filter = table.Find(torvi::sys::ResourceTable::kString, "16000");
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->data.rfind("Timbrix files (*.KTA)|*.KTA|", 0), 0u);
  // The option sheet's scale pages take their tab captions from the curves' names.
  const struct {
    const char* id;
    const char* text;
  } captions[] = {{"2101", "Wave"}, {"2102", "Fundamental frequency"}, {"2103", "Intensity"}, {"2104", "Oral airflow"},
                  {"4933", "St&andard zone\tA"}};
  for (const auto& caption : captions) {
    const auto* entry = table.Find(torvi::sys::ResourceTable::kString, caption.id);
    ASSERT_NE(entry, nullptr) << caption.id;
    EXPECT_EQ(entry->data, caption.text);
  }

  LibVersionInfo version(program.c_str());
  ASSERT_TRUE(version.IsValid());
  EXPECT_STREQ(version.GetValue("ProductName"), "Timbrix");
  EXPECT_STREQ(version.GetValue("ProductVersion"), "3, 3, 3, 0");
}
