// One file or folder path split into server, drive, folder, name and extension: the rules below
// the suite's LibFilePath and the editor's LibPath, so both split and build paths the same way.
// '/' separates and is always written; '\' is accepted in text read from elsewhere; a leading
// "X:" (a letter) is kept as the drive; a path is UNC only when it starts with two separators.
// Parts are strings of any length: a path cut short would name another file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvi::sys {

class PathParts {
 public:
  PathParts() = default;
  explicit PathParts(std::string_view path) { SetPath(path); }

  void SetPath(std::string_view path);
  void SetDrive(std::string_view drive) { drive_ = drive; }
  // The folder, with '/' appended when the text is not empty and does not end with a separator.
  void SetDir(std::string_view folder);
  // An empty folder first becomes "/"; one leading separator of the text is dropped.
  void AppendDir(std::string_view folder);
  void SetName(std::string_view name) { name_ = name; }
  // "wav" and ".wav" both give ".wav"; an empty text removes the extension.
  void SetExt(std::string_view extension);
  // Drive and folder from a folder text; server, UNC flag, name and extension stay.
  void SetFolder(std::string_view folder);
  // Name and extension from a text; a folder in the text is ignored.
  void SetFileName(std::string_view fileName);
  void Clear();

  // Server (UNC) or drive, then folder, name and extension.
  std::string FullPath() const;
  // Server (UNC) or drive, then folder.
  std::string Folder() const;
  std::string FileName() const { return name_ + extension_; }
  const std::string& Server() const { return server_; }
  const std::string& Drive() const { return drive_; }
  const std::string& Dir() const { return folder_; }
  const std::string& Name() const { return name_; }
  const std::string& Extension() const { return extension_; }
  bool IsUnc() const { return unc_; }

  // The subfolders of this path's folder ("." and ".." included), each as this folder with the
  // entry appended; and the files this path names as a pattern ("*.kta", matched without regard
  // to case; hidden files and folders left out), each as this folder with the entry's name. A
  // listed name is one name: it is never split again, so a '\' in it stays an ordinary
  // character. The file system's order.
  std::vector<PathParts> ListSubfolders() const;
  std::vector<PathParts> ListFiles() const;

  // The file can be opened for reading (its name found whatever its case).
  bool Exists() const;
  // The C library's access test on the full path: mode 0 existence, 2 writing, 4 reading, 6
  // both; any other mode fails.
  bool IsAccessible(int mode) const;

 private:
  std::string server_;     // "//server" of a UNC path
  std::string drive_;      // "C:"
  std::string folder_;     // "/data/": '/' first when absolute, '/' last
  std::string name_;
  std::string extension_;  // with its '.'
  bool unc_ = false;
};

// The owned entry list of a path face: built from a listing, read by index.
template <typename Face>
class PathList {
 public:
  PathList() = default;
  PathList(const PathList&) = delete;
  PathList& operator=(const PathList&) = delete;

  bool IsBuilt() const { return built_; }
  int Build(const std::vector<PathParts>& entries) {
    entries_.clear();
    for (const PathParts& entry : entries) entries_.push_back(std::unique_ptr<Face>(new Face(entry)));
    built_ = true;
    return static_cast<int>(entries_.size());
  }
  // Null outside the list.
  Face* At(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < entries_.size() ? entries_[static_cast<std::size_t>(i)].get() : nullptr;
  }
  void Clear() {
    entries_.clear();
    built_ = false;
  }

 private:
  std::vector<std::unique_ptr<Face>> entries_;
  bool built_ = false;
};

// A text argument of a path face: never null (a logged check), read as empty when it is.
std::string_view PathArgument(const char* text);

// What the path faces (the suite's LibFilePath, the editor's LibPath) share: the parts, the
// setters the programs call with texts, and the two lists of entries. Face derives from
// SplitPath<Face> and has a constructor from PathParts reachable from PathList<Face> (an entry of
// a listing); it publishes the getters and list operations under its own names.
template <typename Face>
class SplitPath {
 public:
  void SetDrive(const char* drive) { parts_.SetDrive(PathArgument(drive)); }
  void SetDir(const char* folder) { parts_.SetDir(PathArgument(folder)); }
  void AppendDir(const char* folder) { parts_.AppendDir(PathArgument(folder)); }
  void SetName(const char* name) { parts_.SetName(PathArgument(name)); }
  void SetExt(const char* extension) { parts_.SetExt(PathArgument(extension)); }
  void SetFolder(const char* folder) { parts_.SetFolder(PathArgument(folder)); }
  void SetFileName(const char* fileName) { parts_.SetFileName(PathArgument(fileName)); }

 protected:
  SplitPath() = default;
  explicit SplitPath(const PathParts& parts) : parts_(parts) {}
  // Copies the parts, never the lists.
  SplitPath(const SplitPath& other) : parts_(other.parts_) {}
  SplitPath& operator=(const SplitPath& other) {
    if (this != &other) {
      ClearLists();
      parts_ = other.parts_;
    }
    return *this;
  }
  ~SplitPath() = default;

  void SetParts(const char* path) {
    ClearLists();
    parts_.SetPath(PathArgument(path));
  }
  int BuildSubfolders() { return subfolders_.Build(parts_.ListSubfolders()); }
  int BuildFiles() { return files_.Build(parts_.ListFiles()); }
  // Each list is built first when there is none.
  Face* SubfolderAt(int i) {
    if (!subfolders_.IsBuilt()) BuildSubfolders();
    return subfolders_.At(i);
  }
  Face* FileAt(int i) {
    if (!files_.IsBuilt()) BuildFiles();
    return files_.At(i);
  }
  void ClearLists() {
    subfolders_.Clear();
    files_.Clear();
  }

  PathParts parts_;
  PathList<Face> subfolders_;
  PathList<Face> files_;
};

}  // namespace torvi::sys
