#include "LibPath.h"

#include <algorithm>

#include "DebugAssert.h"

namespace chunkel {
namespace {

const char* Text(const char* text) {
  ASSERT(text != nullptr);
  return text ? text : "";
}

}  // namespace

LibPath::LibPath() = default;

LibPath::LibPath(const char* path) { Split(path); }

LibPath::LibPath(const LibPath& other) : parts_(other.parts_) {}

LibPath& LibPath::operator=(const LibPath& other) {
  if (this != &other) {
    FreeFolders();
    FreeFiles();
    parts_ = other.parts_;
  }
  return *this;
}

LibPath& LibPath::operator=(const char* path) {
  FreeFolders();
  FreeFiles();
  Split(path);
  return *this;
}

LibPath::~LibPath() = default;

void LibPath::Split(const char* path) { parts_.SetPath(Text(path)); }

void LibPath::SetDrive(const char* drive) { parts_.SetDrive(Text(drive)); }

void LibPath::SetDir(const char* folder) { parts_.SetDir(Text(folder)); }

void LibPath::AppendDir(const char* folder) { parts_.AppendDir(Text(folder)); }

void LibPath::SetName(const char* name) { parts_.SetName(Text(name)); }

void LibPath::SetExt(const char* extension) { parts_.SetExt(Text(extension)); }

void LibPath::SetFolder(const char* folder) { parts_.SetFolder(Text(folder)); }

void LibPath::SetFileName(const char* fileName) { parts_.SetFileName(Text(fileName)); }

std::string LibPath::GetExt(bool withPoint) const {
  std::string extension = parts_.Extension();
  if (!withPoint) extension.erase(std::remove(extension.begin(), extension.end(), '.'), extension.end());
  return extension;
}

int LibPath::ListFolders() { return folders_.Build(parts_.ListSubfolders()); }

int LibPath::ListFiles() { return files_.Build(parts_.ListFiles()); }

LibPath* LibPath::GetFolderAt(int i) {
  if (!folders_.IsBuilt()) ListFolders();
  return folders_.At(i);
}

LibPath* LibPath::GetFileAt(int i) {
  if (!files_.IsBuilt()) ListFiles();
  return files_.At(i);
}

void LibPath::FreeFolders() { folders_.Clear(); }

void LibPath::FreeFiles() { files_.Clear(); }

}  // namespace chunkel
