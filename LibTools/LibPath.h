// The editor's path: one file or folder path split into its parts, so the editor can change a
// folder, a name or an extension and build the path again (target names, the executable's
// folder, the last opened folder), and list the subfolders of its folder and the files it
// matches. The rules are Platform/System's PathParts, the same as the suite's LibFilePath:
// '/' written, '\' accepted, "X:" a drive, UNC only with two leading separators.
#pragma once

#include <string>

#include "PathParts.h"

namespace chunkel {

class LibPath : public torvi::sys::SplitPath<LibPath> {
 public:
  LibPath();
  explicit LibPath(const char* path);
  // Copies the parts, never the lists.
  LibPath(const LibPath& other) = default;
  LibPath& operator=(const LibPath& other) = default;
  LibPath& operator=(const char* path);
  ~LibPath() = default;

  void Split(const char* path);
  // From SplitPath: SetDrive, SetDir, AppendDir (an empty folder becomes "/" first: "sub" gives
  // "/sub/"), SetName, SetExt ("txt" and ".txt" both give ".txt"; an empty text removes the
  // extension), SetFolder (drive and folder; the server, name and extension stay) and
  // SetFileName (name and extension; a folder in the text is ignored).

  std::string GetFullPath() const { return parts_.FullPath(); }
  // Ends with '/'.
  std::string GetFolder() const { return parts_.Folder(); }
  std::string GetFileName() const { return parts_.FileName(); }
  std::string GetName() const { return parts_.Name(); }
  // The extension, with its point or without any.
  std::string GetExt(bool withPoint) const;
  // "//server" of a network path; the network flag.
  std::string GetServer() const { return parts_.Server(); }
  bool IsNetwork() const { return parts_.IsUnc(); }

  // The file can be opened for reading.
  bool Exists() const { return parts_.Exists(); }
  // The C library's access test on the full path: 0 existence, 2 writing, 4 reading, 6 both.
  bool Access(int mode) const { return parts_.IsAccessible(mode); }
  bool IsAccessible(int mode) const { return parts_.IsAccessible(mode); }

  // The subfolders of this path's folder ("." and ".." included) and the files this path names
  // as a pattern (hidden files and folders left out); the counts.
  int ListFolders() { return BuildSubfolders(); }
  int ListFiles() { return BuildFiles(); }
  // Builds the list first when there is none; null outside the list.
  LibPath* GetFolderAt(int i) { return SubfolderAt(i); }
  LibPath* GetFileAt(int i) { return FileAt(i); }
  void FreeFolders() { subfolders_.Clear(); }
  void FreeFiles() { files_.Clear(); }

 private:
  friend class torvi::sys::PathList<LibPath>;
  explicit LibPath(const torvi::sys::PathParts& parts) : SplitPath(parts) {}
};

}  // namespace chunkel
