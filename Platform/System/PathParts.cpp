/*
 * Splits path text into parts, joins the parts again, and lists or tests what they name on disk.
 * SetPath peels the text from the front, server, then drive, then folder, and leaves the rest as
 * name and extension; Folder and FullPath put the parts back together in that order. Folder texts
 * are stored with '/' only, and a non-empty one ends with it, so joining is plain concatenation.
 */
#include "PathParts.h"

#include <unistd.h>

#include "DebugAssert.h"
#include "FileIo.h"
#include "FileLookup.h"

namespace torvi::sys {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Native(std::string_view text) {
  std::string native(text);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

bool HasDrive(std::string_view text) {
  if (text.size() < 2 || text[1] != ':') return false;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && !IsSeparator(folder.back())) folder += '/';
  return folder;
}

// A file name split at its last point: the name, and the extension with its point.
void SplitFileName(std::string_view fileName, std::string& name, std::string& extension) {
  // "x.tar.gz" gives "x.tar" and ".gz"; ".profile" gives an empty name and the extension
  // ".profile". Without a point the whole text is the name.
  const auto dot = fileName.find_last_of('.');
  name = fileName.substr(0, dot);
  extension = dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

}  // namespace

std::string_view PathArgument(const char* text) {
  ASSERT(text != nullptr);
  return text ? std::string_view(text) : std::string_view();
}

void PathParts::SetPath(std::string_view path) {
  Clear();
  std::string_view rest = path;
  // "//srv/data/a.wav" gives server "//srv", folder "/data/", name "a" and extension ".wav". A
  // bare "//srv" has no separator after the server, so it is not UNC: its folder is "//" and its
  // name "srv".
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    const auto next = path.find_first_of("/\\", 2);
    if (next != std::string_view::npos) {
      server_ = "//" + std::string(path.substr(2, next - 2));
      unc_ = true;
      rest = path.substr(next);
    }
  }
  if (HasDrive(rest)) {
    drive_ = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  // What follows the last separator is the file name, so "/data" means the name "data" in "/",
  // while "/data/" is a folder with an empty name. "C:b.txt" leaves the folder empty.
  const auto last = rest.find_last_of("/\\");
  if (last != std::string_view::npos) {
    folder_ = Native(rest.substr(0, last + 1));
    rest.remove_prefix(last + 1);
  }
  SplitFileName(rest, name_, extension_);
}

void PathParts::SetDir(std::string_view folder) { folder_ = WithTrailingSeparator(Native(folder)); }

void PathParts::AppendDir(std::string_view folder) {
  std::string text = Native(folder);
  if (folder_.empty()) folder_ = "/";
  // The stored folder already ends with '/', so a leading one would double it: "\a\b" added to
  // "/data/" gives "/data/a/b/".
  if (!text.empty() && text[0] == '/') text.erase(0, 1);
  folder_ = WithTrailingSeparator(folder_ + text);
}

void PathParts::SetExt(std::string_view extension) {
  extension_ = extension.empty() || extension[0] == '.' ? std::string(extension) : "." + std::string(extension);
}

void PathParts::SetFolder(std::string_view folder) {
  drive_.clear();
  if (HasDrive(folder)) {
    drive_ = folder.substr(0, 2);
    folder.remove_prefix(2);
  }
  folder_ = WithTrailingSeparator(Native(folder));
}

void PathParts::SetFileName(std::string_view fileName) {
  // A drive can stand before a name with no separator between, as in "C:b.txt", so it is dropped
  // separately.
  if (HasDrive(fileName)) fileName.remove_prefix(2);
  const auto last = fileName.find_last_of("/\\");
  if (last != std::string_view::npos) fileName.remove_prefix(last + 1);
  SplitFileName(fileName, name_, extension_);
}

void PathParts::Clear() { *this = PathParts(); }

std::string PathParts::FullPath() const { return Folder() + name_ + extension_; }

// On a UNC path the server takes the drive's place; a drive set there is stored but not written.
std::string PathParts::Folder() const { return (unc_ ? server_ : drive_) + folder_; }

std::vector<PathParts> PathParts::ListSubfolders() const {
  std::vector<FolderEntry> entries;
  ListFolder(Folder(), "*.*", entries);
  std::vector<PathParts> subfolders;
  for (const auto& entry : entries) {
    // "." and ".." come through as entries too, so a caller that descends into the result must
    // skip them or it will not end.
    if (!entry.isDirectory) continue;
    PathParts sub;
    sub.unc_ = unc_;
    sub.server_ = server_;
    sub.drive_ = drive_;
    // The entry is one folder name: appended as it stands, a '\' in it included.
    sub.folder_ = (folder_.empty() ? std::string("/") : folder_) + entry.name + "/";
    subfolders.push_back(std::move(sub));
  }
  return subfolders;
}

std::vector<PathParts> PathParts::ListFiles() const {
  std::vector<FolderEntry> entries;
  ListFolder(Folder(), FileName(), entries);
  std::vector<PathParts> files;
  for (const auto& entry : entries) {
    if (entry.isDirectory || entry.isHidden) continue;
    PathParts file = *this;
    SplitFileName(entry.name, file.name_, file.extension_);
    files.push_back(std::move(file));
  }
  return files;
}

bool PathParts::Exists() const {
  const std::string found = FindFileNoCase(FullPath());
  return !found.empty() && io::File::Open(found, io::OpenMode::Read) != nullptr;
}

bool PathParts::IsAccessible(int mode) const {
  // The modes are matched one by one, so a mode such as 1 is refused before the disk is touched.
  // The access call answers for the real user id, not the effective one.
  int how = 0;
  switch (mode) {
    case 0: how = F_OK; break;
    case 2: how = W_OK; break;
    case 4: how = R_OK; break;
    case 6: how = R_OK | W_OK; break;
    default: return false;
  }
  const std::string found = FindFileNoCase(FullPath());
  return !found.empty() && ::access(found.c_str(), how) == 0;
}

}  // namespace torvi::sys
