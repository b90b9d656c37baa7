// The resource compiler on small descriptions: an included description's texts join the
// program's, and a string given twice is refused, so every text has one source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FileIo.h"
#include "ResourceTable.h"
#include "TestHome.h"

namespace {

class ResourceCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = torvi::test::MakeTempFolder(); }
  void TearDown() override { torvi::test::RemoveTree(folder_); }
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(torvi::io::WriteAllAtomic(folder_ + "/" + name, text));
  }
  // torvi-rc's exit status on the description; the compiled table when it succeeded.
  int Compile(const std::string& name, torvi::sys::ResourceTable* table) {
    // Without TORVI_BIN the compiler is looked for in the current directory.
    const char* bin = std::getenv("TORVI_BIN");
    const std::string out = folder_ + "/out.cpp";
    const std::string command = "'" + std::string(bin != nullptr ? bin : ".") + "/torvi-rc' '" + folder_ + "/" + name +
                                "' '" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::string source;
    // A failed run returns before out.cpp is read. The value is what system() gave, not a plain
    // exit code, so callers compare it with 0 only; -1 also stands for unreadable output or a
    // table that does not parse.
    if (status != 0 || !torvi::io::ReadAll(out, source)) return status != 0 ? status : -1;
    // The generated array's numbers are the table's bytes.
    std::string bytes;
    // Starting at the first brace skips digits in the text before it. For "{1, 20}" the scan reads
    // 1 at offset 1, resumes at 2, reads 20 at offset 4, and stops when no digit is left.
    for (std::size_t at = source.find('{'); at != std::string::npos && at < source.size();) {
      const std::size_t digit = source.find_first_of("0123456789", at);
      // A closing brace ahead of the next digit ends the array, so numbers after it are not taken
      // for bytes.
      if (digit == std::string::npos || source.find('}', at) < digit) break;
      std::size_t used = 0;
      // stoi reads decimal and reports the digits it used, which moves the scan past the number.
      bytes += static_cast<char>(std::stoi(source.substr(digit), &used));
      at = digit + used;
    }
    return table->Parse(bytes) ? 0 : -1;
  }
  std::string folder_;
};

std::string Text(const torvi::sys::ResourceTable& table, const char* id) {
  // The marker keeps an absent string apart from one that is present but empty.
  const auto* entry = table.Find(torvi::sys::ResourceTable::kString, id);
  return entry != nullptr ? entry->data : "<none>";
}

TEST_F(ResourceCompilerTest, AnIncludedDescriptionsTextsJoinTheProgramsOwn) {
  Write("Common.rc", "STRINGTABLE\nBEGIN\n    4020 \"Set as defaults\"\nEND\n");
  // No resource.h is written to the folder, yet the compile must succeed, unlike the include of
  // Nowhere.rc in the next test.
  Write("Program.rc",
        "#include \"Common.rc\"\n#include \"resource.h\"\nSTRINGTABLE\nBEGIN\n    128 \"Program\\n\\nProgram\"\nEND\n");
  torvi::sys::ResourceTable table;
  ASSERT_EQ(Compile("Program.rc", &table), 0);
  EXPECT_EQ(Text(table, "4020"), "Set as defaults");
  EXPECT_EQ(Text(table, "128"), "Program\n\nProgram");
}

TEST_F(ResourceCompilerTest, AStringGivenTwiceOrAMissingIncludeIsRefused) {
  Write("Common.rc", "STRINGTABLE\nBEGIN\n    4020 \"Set as defaults\"\nEND\n");
  // String 4020 arrives once through the include and once directly, with differing texts.
  Write("Twice.rc", "#include \"Common.rc\"\nSTRINGTABLE\nBEGIN\n    4020 \"Keep\"\nEND\n");
  Write("Missing.rc", "#include \"Nowhere.rc\"\nSTRINGTABLE\nBEGIN\n    128 \"Program\"\nEND\n");
  Write("Cycle.rc", "#include \"Cycle.rc\"\nSTRINGTABLE\nBEGIN\n    128 \"Program\"\nEND\n");
  torvi::sys::ResourceTable table;
  EXPECT_NE(Compile("Twice.rc", &table), 0);
  EXPECT_NE(Compile("Missing.rc", &table), 0);
  EXPECT_NE(Compile("Cycle.rc", &table), 0) << "a description including itself gives its strings twice";
}

}  // namespace
