#include "LibFilePath.h"

#include "DebugAssert.h"
#include "FileIo.h"
#include "FileLookup.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Native(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

bool HasDrive(const std::string& text) {
  const char c = text.size() >= 2 ? text[0] : '\0';
  return text.size() >= 2 && text[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && !IsSeparator(folder.back())) folder += '/';
  return folder;
}

struct Parts {
  std::string drive, folder, name, extension;
};

// Drive, folder, name and extension, as the system's path splitter gives them.
Parts Split(const std::string& text) {
  Parts parts;
  std::string rest = text;
  if (HasDrive(rest)) {
    parts.drive = rest.substr(0, 2);
    rest.erase(0, 2);
  }
  const auto last = rest.find_last_of("/\\");
  if (last != std::string::npos) {
    parts.folder = Native(rest.substr(0, last + 1));
    rest.erase(0, last + 1);
  }
  const auto dot = rest.find_last_of('.');
  parts.name = rest.substr(0, dot);
  if (dot != std::string::npos) parts.extension = rest.substr(dot);
  return parts;
}

const char* Text(const char* text) {
  ASSERT(text != nullptr);
  return text ? text : "";
}

}  // namespace

LibFilePath::LibFilePath() = default;

LibFilePath::LibFilePath(const char* path) { SetPath(path); }

LibFilePath::LibFilePath(const LibFilePath& other) : CObject() { CopyFrom(other); }

LibFilePath::~LibFilePath() = default;

LibFilePath& LibFilePath::operator=(const LibFilePath& other) {
  if (this != &other) {
    Clear();
    CopyFrom(other);
  }
  return *this;
}

LibFilePath& LibFilePath::operator=(const char* path) {
  Clear();
  SetPath(path);
  return *this;
}

void LibFilePath::SetPath(const char* path) {
  const std::string text = Text(path);
  server_.clear();
  unc_ = 0;
  std::string rest = text;
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
    const auto next = text.find_first_of("/\\", 2);
    if (next != std::string::npos) {
      server_ = "//" + text.substr(2, next - 2);
      unc_ = 1;
      rest = text.substr(next);
    }
  }
  const Parts parts = Split(rest);
  drive_ = parts.drive;
  folder_ = parts.folder;
  name_ = parts.name;
  extension_ = parts.extension;
}

void LibFilePath::SetDrive(const char* drive) { drive_ = Text(drive); }

void LibFilePath::SetDir(const char* folder) { folder_ = WithTrailingSeparator(Native(Text(folder))); }

void LibFilePath::AppendDir(const char* folder) {
  std::string text = Native(Text(folder));
  if (folder_.empty()) folder_ = "/";
  if (!text.empty() && text[0] == '/') text.erase(0, 1);
  folder_ = WithTrailingSeparator(folder_ + text);
}

void LibFilePath::SetName(const char* name) { name_ = Text(name); }

void LibFilePath::SetExt(const char* extension) {
  const std::string text = Text(extension);
  extension_ = text.empty() || text[0] == '.' ? text : "." + text;
}

void LibFilePath::SetFolder(const char* folder) {
  std::string text = Text(folder);
  drive_.clear();
  if (HasDrive(text)) {
    drive_ = text.substr(0, 2);
    text.erase(0, 2);
  }
  folder_ = WithTrailingSeparator(Native(text));
}

void LibFilePath::SetFileName(const char* fileName) {
  const Parts parts = Split(Text(fileName));
  name_ = parts.name;
  extension_ = parts.extension;
}

void LibFilePath::SetNameAndExtension(const std::string& fileName) {
  // A listed name is one name: a '\' in it is an ordinary character.
  const auto dot = fileName.find_last_of('.');
  name_ = fileName.substr(0, dot);
  extension_ = dot == std::string::npos ? std::string() : fileName.substr(dot);
}

const char* LibFilePath::GetFullPath() const {
  pathText_ = (unc_ ? server_ : drive_) + folder_ + name_ + extension_;
  return pathText_.c_str();
}

const char* LibFilePath::GetQuotedPath() const {
  pathText_ = "\"" + std::string(GetFullPath()) + "\"";
  return pathText_.c_str();
}

const char* LibFilePath::GetFolder() const {
  pathText_ = (unc_ ? server_ : drive_) + folder_;
  return pathText_.c_str();
}

const char* LibFilePath::GetFileName() const {
  pathText_ = name_ + extension_;
  return pathText_.c_str();
}

int LibFilePath::EnumSubdirs() {
  subdirs_ = std::make_unique<std::vector<std::unique_ptr<LibFilePath>>>();
  std::vector<torvi::sys::FolderEntry> entries;
  torvi::sys::ListFolder(GetFolder(), "*.*", entries);
  for (const auto& entry : entries) {
    if (!entry.isDirectory) continue;
    auto sub = std::make_unique<LibFilePath>();
    sub->unc_ = unc_;
    sub->server_ = server_;
    sub->drive_ = drive_;
    sub->folder_ = folder_;
    sub->AppendDir(entry.name.c_str());
    subdirs_->push_back(std::move(sub));
  }
  return static_cast<int>(subdirs_->size());
}

int LibFilePath::EnumFiles() {
  files_ = std::make_unique<std::vector<std::unique_ptr<LibFilePath>>>();
  std::vector<torvi::sys::FolderEntry> entries;
  torvi::sys::ListFolder(GetFolder(), name_ + extension_, entries);
  for (const auto& entry : entries) {
    if (entry.isDirectory || entry.isHidden) continue;
    auto file = std::make_unique<LibFilePath>(*this);
    file->SetNameAndExtension(entry.name);
    files_->push_back(std::move(file));
  }
  return static_cast<int>(files_->size());
}

LibFilePath* LibFilePath::Entry(const List& list, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= list->size()) return nullptr;
  return (*list)[static_cast<std::size_t>(i)].get();
}

LibFilePath* LibFilePath::GetSubdir(int i) {
  if (!subdirs_) EnumSubdirs();
  return Entry(subdirs_, i);
}

LibFilePath* LibFilePath::GetFile(int i) {
  if (!files_) EnumFiles();
  return Entry(files_, i);
}

void LibFilePath::ClearSubdirs() { subdirs_.reset(); }

void LibFilePath::ClearFiles() { files_.reset(); }

void LibFilePath::CopyFrom(const LibFilePath& other) {
  unc_ = other.unc_;
  server_ = other.server_;
  drive_ = other.drive_;
  folder_ = other.folder_;
  name_ = other.name_;
  extension_ = other.extension_;
  pathText_ = other.pathText_;
}

void LibFilePath::Clear() {
  server_.clear();
  drive_.clear();
  folder_.clear();
  name_.clear();
  extension_.clear();
  pathText_.clear();
  unc_ = 0;
  ClearSubdirs();
  ClearFiles();
}

int LibFilePath::Exists() const {
  const std::string found = torvi::sys::FindFileNoCase(GetFullPath());
  return !found.empty() && torvi::io::File::Open(found, torvi::io::OpenMode::Read) ? 1 : 0;
}
