// The editor's path: one file or folder path split into its parts, so the editor can change a
// folder, a name or an extension and build the path again (target names, the executable's
// folder, the last opened folder), and list the subfolders of its folder and the files it
// matches. The rules are Platform/System's PathParts, the same as the suite's LibFilePath:
// '/' written, '\' accepted, "X:" a drive, UNC only with two leading separators.
#pragma once

#include <string>

#include "PathParts.h"

namespace chunkel {

class LibPath {
 public:
  LibPath();
  explicit LibPath(const char* path);
  // Copies the parts, never the lists.
  LibPath(const LibPath& other);
  LibPath& operator=(const LibPath& other);
  LibPath& operator=(const char* path);
  ~LibPath();

  void Split(const char* path);
  void SetDrive(const char* drive);
  void SetDir(const char* folder);
  // An empty folder becomes "/" first: "sub" then gives "/sub/".
  void AppendDir(const char* folder);
  void SetName(const char* name);
  // "txt" and ".txt" both give ".txt"; an empty text removes the extension.
  void SetExt(const char* extension);
  // Drive and folder from a folder text; the server, name and extension stay.
  void SetFolder(const char* folder);
  // Name and extension from a text; a folder in the text is ignored.
  void SetFileName(const char* fileName);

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
  int ListFolders();
  int ListFiles();
  // Builds the list first when there is none; null outside the list.
  LibPath* GetFolderAt(int i);
  LibPath* GetFileAt(int i);
  void FreeFolders();
  void FreeFiles();

 private:
  friend class torvi::sys::PathList<LibPath>;
  explicit LibPath(const torvi::sys::PathParts& parts) : parts_(parts) {}

  torvi::sys::PathParts parts_;
  torvi::sys::PathList<LibPath> folders_;
  torvi::sys::PathList<LibPath> files_;
};

}  // namespace chunkel
