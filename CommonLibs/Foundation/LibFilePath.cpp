/*
 * Gives a split path a C-string interface: the parts live in parts_, and the getters that join
 * several of them rebuild pathText_ and return a pointer into it. The subfolder and file lists
 * belong to one object and are not carried over by copies.
 */
#include "LibFilePath.h"

LibFilePath::LibFilePath() = default;

LibFilePath::LibFilePath(const char* path) { SetPath(path); }

LibFilePath::LibFilePath(const LibFilePath& other) : CObject(), SplitPath() { CopyFrom(other); }

LibFilePath::~LibFilePath() = default;

LibFilePath& LibFilePath::operator=(const LibFilePath& other) {
  // Without this test, assigning a path to itself would clear the parts before they were copied.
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

void LibFilePath::SetPath(const char* path) { parts_.SetPath(torvi::sys::PathArgument(path)); }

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

int LibFilePath::EnumSubdirs() { return BuildSubfolders(); }

int LibFilePath::EnumFiles() { return BuildFiles(); }

LibFilePath* LibFilePath::GetSubdir(int i) { return SubfolderAt(i); }

LibFilePath* LibFilePath::GetFile(int i) { return FileAt(i); }

void LibFilePath::ClearSubdirs() { subfolders_.Clear(); }

void LibFilePath::ClearFiles() { files_.Clear(); }

// Leaves this object's own lists as they are; the assignment operator drops them through Clear
// before it calls this.
void LibFilePath::CopyFrom(const LibFilePath& other) {
  parts_ = other.parts_;
  pathText_ = other.pathText_;
}

void LibFilePath::Clear() {
  parts_.Clear();
  pathText_.clear();
  ClearLists();
}

int LibFilePath::Exists() const { return parts_.Exists() ? 1 : 0; }
