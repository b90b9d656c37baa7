/*
 * Finds a section by name in an ELF file and copies its bytes out. ReadElfSection checks the
 * identification bytes and picks the 32-bit or 64-bit form of FindSection, which goes from the
 * file header through the section headers and the name table to the matching section. ReadAt holds
 * each read within the file size taken at the start.
 */
#include "ElfSection.h"

#include <cstring>
#include <elf.h>
#include <vector>

#include "FileIo.h"

namespace torvi::sys {
namespace {

// Resource sections are small; a larger one is taken as damage, not read.
constexpr std::uint64_t kMaxSectionBytes = 64u << 20;

// fileSize must not be negative. Comparing count with what is left after offset avoids a sum that
// could wrap round: at size 100 and offset 90, a count of 11 fails.
bool ReadAt(io::File& file, std::uint64_t offset, std::uint64_t count, std::int64_t fileSize, void* out) {
  if (offset > static_cast<std::uint64_t>(fileSize) || count > static_cast<std::uint64_t>(fileSize) - offset) {
    return false;
  }
  return file.Seek(static_cast<std::int64_t>(offset)) && file.ReadExact(out, static_cast<std::size_t>(count));
}

template <typename Ehdr, typename Shdr>
bool FindSection(io::File& file, std::int64_t fileSize, const std::string& wanted, std::string& contents) {
  Ehdr header{};
  if (!ReadAt(file, 0, sizeof header, fileSize, &header)) return false;
  if (header.e_shoff == 0 || header.e_shentsize < sizeof(Shdr)) return false;
  auto sectionHeader = [&](std::uint64_t index, Shdr& out) {
    return ReadAt(file, header.e_shoff + index * header.e_shentsize, sizeof out, fileSize, &out);
  };
  std::uint64_t count = header.e_shnum;
  std::uint64_t namesIndex = header.e_shstrndx;
  if (count == 0 || namesIndex == SHN_XINDEX) {
    // Extended numbering: the real values stand in the first section header.
    Shdr first{};
    if (!sectionHeader(0, first)) return false;
    if (count == 0) count = first.sh_size;
    if (namesIndex == SHN_XINDEX) namesIndex = first.sh_link;
  }
  // Bounds the loop below by what the file could hold: 6400 bytes with 64-byte headers allow at
  // most 100 sections. The division needs e_shentsize above zero, which the comparison with
  // sizeof(Shdr) ensured.
  if (namesIndex >= count || count > static_cast<std::uint64_t>(fileSize) / header.e_shentsize) return false;
  Shdr names{};
  if (!sectionHeader(namesIndex, names) || names.sh_type == SHT_NOBITS || names.sh_size > kMaxSectionBytes) return false;
  std::vector<char> nameTable(names.sh_size);
  if (!ReadAt(file, names.sh_offset, names.sh_size, fileSize, nameTable.data())) return false;
  for (std::uint64_t i = 0; i < count; ++i) {
    Shdr section{};
    if (!sectionHeader(i, section)) return false;
    if (section.sh_name >= nameTable.size()) continue;
    const char* name = nameTable.data() + section.sh_name;
    const std::size_t room = nameTable.size() - section.sh_name;
    // strnlen stops at the end of the table if a name has no terminator. Equal lengths are
    // required before comparing, so ".text1" does not pass for ".text".
    if (::strnlen(name, room) != wanted.size() || wanted.compare(0, wanted.size(), name, wanted.size()) != 0) continue;
    if (section.sh_type == SHT_NOBITS || section.sh_size > kMaxSectionBytes) return false;
    contents.resize(section.sh_size);
    return ReadAt(file, section.sh_offset, section.sh_size, fileSize, contents.data());
  }
  return false;
}

}  // namespace

bool ReadElfSection(const std::string& path, const std::string& sectionName, std::string& contents) {
  contents.clear();
  auto file = io::File::Open(path, io::OpenMode::Read);
  if (!file) return false;
  const std::int64_t size = file->Size();
  unsigned char ident[EI_NIDENT] = {};
  if (size < 0 || !ReadAt(*file, 0, sizeof ident, size, ident)) return false;
  // Header fields are used as read, without swapping bytes, so only little-endian files are taken.
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return false;
  bool found = false;
  if (ident[EI_CLASS] == ELFCLASS64) found = FindSection<Elf64_Ehdr, Elf64_Shdr>(*file, size, sectionName, contents);
  if (ident[EI_CLASS] == ELFCLASS32) found = FindSection<Elf32_Ehdr, Elf32_Shdr>(*file, size, sectionName, contents);
  // A failed read may leave contents already resized.
  if (!found) contents.clear();
  return found;
}

}  // namespace torvi::sys
