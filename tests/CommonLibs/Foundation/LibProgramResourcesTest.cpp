// A program's name, document extension and icon as another program reads them from its file:
// the fields of the template string, a file without resources, a missing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LibProgramResources.h"
#include "Process.h"
#include "ResourceTable.h"
#include "TestHome.h"

namespace {

TEST(LibProgramResources, TemplateStringFields) {
  const struct {
    const char* text;
    const char* name;
    const char* extension;
  } cases[] = {
      {"EGG Assessment\n\nGlottra\nEGG files (*.kul)\n.kul\nGlottra.Document\nGlottra Document", "EGG Assessment", "KUL"},
      {"Timbrix\n\nTimbrix\nTimbrix files  (*.kta)\n.kta\nTimbrix.Document\nTimbrix Document", "Timbrix", "KTA"},
      // No newline: all of it is the name; no "*.": no extension.
      {"Plain helper", "Plain helper", ""},
      {"Kalimo Manager\n\nKalimo\n\n\nCentrova.Document\nKalimo Document", "Kalimo Manager", ""},
      // The first "*." counts, and three characters at most, upper case in the suite's code page.
      {"Two\n\nx\nA (*.ab) B (*.cde)\n", "Two", "AB)"},
      {"Short\n\nx\nFiles (*.\xe9t", "Short", "\xc9T"},
      {"", "", ""},
      {"\nafter a blank first line (*.kta)", "", "KTA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LibProgramResources::DisplayNameOf(c.text), c.name);
    EXPECT_EQ(LibProgramResources::DocumentExtensionOf(c.text), c.extension);
  }
}

TEST(LibProgramResources, ReadsStringAndIconFromATableAndCutsTheStringAsItsBufferDoes) {
  torvi::sys::ResourceTable table;
  table.Add(torvi::sys::ResourceTable::kString, "127", "Not this one (*.bad)");
  table.Add(torvi::sys::ResourceTable::kIcon, "128", "icon bytes");
  std::string longText(257, 'n');
  longText.append("*.kta");
  table.Add(torvi::sys::ResourceTable::kString, "128", longText);
  LibProgramResources resources;
  resources.ReadTable(table);
  EXPECT_TRUE(resources.HasTemplateString());
  EXPECT_EQ(resources.GetDisplayName(), longText.substr(0, 259));
  EXPECT_EQ(resources.GetDocumentExtension(), "") << "the extension lay beyond the 259 characters read";
  EXPECT_EQ(resources.GetIconData(), "icon bytes");

  // A table without either: nothing is left over from the previous read.
  resources.ReadTable(torvi::sys::ResourceTable());
  EXPECT_FALSE(resources.HasTemplateString());
  EXPECT_EQ(resources.GetDisplayName(), "");
  EXPECT_EQ(resources.GetIconData(), "");
}

TEST(LibProgramResources, FilesAreFoundInTheApplicationsFolderOrReportTheSystemsCode) {
  torvi::test::ScopedTorviHome home;
  const std::string apps = home.Path() + "/apps";
  torvi::sys::SetApplicationsFolder(apps);
  std::filesystem::create_directories(apps);
  std::ofstream(apps + "/Plain") << "not a program file";

  LibProgramResources resources;
  EXPECT_EQ(resources.Read("Missing.EXE"), 2u);
  EXPECT_EQ(resources.GetExecutablePath(), "");
  EXPECT_EQ(resources.Read(apps + "/Missing.exe"), 2u);
  // Found without regard to case, by its bare name or its path; no resources in it.
  EXPECT_EQ(resources.Read("PLAIN.exe"), 0u);
  EXPECT_EQ(resources.GetExecutablePath(), apps + "/Plain");
  EXPECT_FALSE(resources.HasTemplateString());
  EXPECT_EQ(resources.GetIconData(), "");
  EXPECT_EQ(resources.Read(apps + "/plain.EXE"), 0u);
  EXPECT_EQ(resources.GetExecutablePath(), apps + "/Plain");

  // The test program itself carries the suite's resources.
  EXPECT_EQ(resources.Read(torvi::sys::ModulePath()), 0u);
  torvi::sys::SetApplicationsFolder("");
}

}  // namespace
