#include "LibFilePath.h"

#include "DebugAssert.h"

namespace {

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

void LibFilePath::SetPath(const char* path) { parts_.SetPath(Text(path)); }

void LibFilePath::SetDrive(const char* drive) { parts_.SetDrive(Text(drive)); }

void LibFilePath::SetDir(const char* folder) { parts_.SetDir(Text(folder)); }

void LibFilePath::AppendDir(const char* folder) { parts_.AppendDir(Text(folder)); }

void LibFilePath::SetName(const char* name) { parts_.SetName(Text(name)); }

void LibFilePath::SetExt(const char* extension) { parts_.SetExt(Text(extension)); }

void LibFilePath::SetFolder(const char* folder) { parts_.SetFolder(Text(folder)); }

void LibFilePath::SetFileName(const char* fileName) { parts_.SetFileName(Text(fileName)); }

const char* LibFilePath::GetFullPath() const {
  pathText_ = parts_.FullPath();
  return pathText_.c_str();
}

const char* LibFilePath::GetQuotedPath() const {
  pathText_ = "\"" + parts_.FullPath() + "\"";
  return pathText_.c_str();
}

const char* LibFilePath::GetFolder() const {
  pathText_ = parts_.Folder();
  return pathText_.c_str();
}

const char* LibFilePath::GetFileName() const {
  pathText_ = parts_.FileName();
  return pathText_.c_str();
}

int LibFilePath::EnumSubdirs() { return subdirs_.Build(parts_.ListSubfolders()); }

int LibFilePath::EnumFiles() { return files_.Build(parts_.ListFiles()); }

LibFilePath* LibFilePath::GetSubdir(int i) {
  if (!subdirs_.IsBuilt()) EnumSubdirs();
  return subdirs_.At(i);
}

LibFilePath* LibFilePath::GetFile(int i) {
  if (!files_.IsBuilt()) EnumFiles();
  return files_.At(i);
}

void LibFilePath::ClearSubdirs() { subdirs_.Clear(); }

void LibFilePath::ClearFiles() { files_.Clear(); }

void LibFilePath::CopyFrom(const LibFilePath& other) {
  parts_ = other.parts_;
  pathText_ = other.pathText_;
}

void LibFilePath::Clear() {
  parts_.Clear();
  pathText_.clear();
  ClearSubdirs();
  ClearFiles();
}

int LibFilePath::Exists() const { return parts_.Exists() ? 1 : 0; }
