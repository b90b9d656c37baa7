/*
 * Checks name patterns, case-blind lookup and listing of a folder, and reading a section out of an
 * ELF program. The lookup test creates its own files first, and its full listing holds only for
 * exactly that set. The ELF test takes the running program as its good input, then writes
 * shortened or altered copies of it and expects each read to fail.
 */
#include "FileLookup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ElfSection.h"
#include "FileIo.h"
#include "Process.h"
#include "SuiteFolders.h"
#include "TestHome.h"

namespace sys = torvi::sys;
namespace io = torvi::io;

namespace {

TEST(FileLookup, PatternsMatchAsTheSystemsListingsDo) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"abc.kta", "*.KTA", true},   {"abc.ktab", "*.kta", false}, {"record.wa1", "record.*", true},
      {"record", "record.*", true}, {"records", "record.*", false}, {"x.p1", "*.p*", true},
      {"noext", "*.*", true},       {"a.b.c", "*.c", true},         {"ab", "a?", true},
      {"a", "a?", false},           {"Prosody", "prosody", true},   {"\xE9T\xC9", "\xC9t\xE9", true},
  };
  // A final ".*" also accepts a name without a dot, so "record" fits "record.*" but "records" does
  // not. Bytes 0xE9 and 0xC9 count as two cases of one letter.
  for (const auto& c : cases) EXPECT_EQ(sys::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(FileLookup, FindsFilesWhateverTheCaseAndListsFolders) {
  const std::string folder = torvi::test::Home() + "/lookup";
  ASSERT_TRUE(sys::EnsureFolder(folder + "/Sub"));
  for (const char* name : {"record.WA1", "Prosody", ".hidden.kta", "b.kta"}) {
    ASSERT_TRUE(io::WriteAllAtomic(folder + "/" + name, "x"));
  }
  EXPECT_EQ(sys::FindFileNoCase(folder + "/RECORD.wa1"), folder + "/record.WA1");
  EXPECT_EQ(sys::FindFileNoCase(folder + "/record.WA1"), folder + "/record.WA1");
  EXPECT_EQ(sys::FindFileNoCase(folder + "/record.wa2"), "");

  std::vector<sys::FolderEntry> entries;
  ASSERT_TRUE(sys::ListFolder(folder, "*.*", entries));
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    names.push_back(entry.name);
    EXPECT_EQ(entry.isDirectory, entry.name == "Sub" || entry.name == "." || entry.name == "..") << entry.name;
    EXPECT_EQ(entry.isHidden, entry.name == ".hidden.kta") << entry.name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".hidden.kta", "Prosody", "Sub", "b.kta", "record.WA1"}));
  ASSERT_TRUE(sys::ListFolder(folder, "*.KTA", entries));
  // The vector still held seven entries, so a size of 2 (".hidden.kta" and "b.kta") also shows
  // that a listing replaces the old ones.
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_FALSE(sys::ListFolder(folder + "/missing", "*.*", entries));
}

TEST(ElfSection, ReadsNothingFromDamagedOrForeignFiles) {
  const std::string self = sys::ModulePath();
  std::string contents;
  EXPECT_TRUE(sys::ReadElfSection(self, ".text", contents));
  EXPECT_FALSE(contents.empty());
  EXPECT_FALSE(sys::ReadElfSection(self, ".torvi_rsrc", contents)) << "this program carries no resources";
  std::string bytes;
  ASSERT_TRUE(io::ReadAll(self, bytes));
  const std::string damaged = torvi::test::Home() + "/damaged";
  // 16 bytes keep only the ELF identification, 64 the whole ELF64 header with nothing behind it.
  for (const std::size_t size : {std::size_t{0}, std::size_t{16}, std::size_t{64}, bytes.size() / 2, bytes.size() - 1}) {
    ASSERT_TRUE(io::WriteAllAtomic(damaged, bytes.substr(0, size)));
    EXPECT_FALSE(sys::ReadElfSection(damaged, ".shstrtab", contents)) << size;
  }
  std::string header = bytes.substr(0, 64);
  header[0x3A] = '\xff';  // a section entry size that points past the file
  // Read little-endian, the two bytes give 0x7FFF, 32767 instead of an ELF64 entry's 64.
  header[0x3B] = '\x7f';
  ASSERT_TRUE(io::WriteAllAtomic(damaged, header + bytes.substr(64)));
  EXPECT_FALSE(sys::ReadElfSection(damaged, ".text", contents));
  EXPECT_FALSE(sys::ReadElfSection(torvi::test::Home() + "/absent", ".text", contents));
}

}  // namespace
