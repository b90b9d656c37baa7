// One file or folder path split into server, drive, folder, name and extension, so programs can
// exchange a part of a path (a signal file takes the document's path with its channel's
// extension). '/' separates and is always written; '\' is accepted in text read from elsewhere;
// a leading "X:" is kept as the drive; a path is UNC only when it starts with two separators.
#pragma once

#include <string>

#include "Object.h"
#include "PathParts.h"

class LibFilePath : public CObject, public torvi::sys::SplitPath<LibFilePath> {
  DECLARE_RUNTIME_CLASS(LibFilePath, CObject)

 public:
  LibFilePath();
  explicit LibFilePath(const char* path);
  // Copies the parts, not the lists.
  LibFilePath(const LibFilePath& other);
  ~LibFilePath() override;
  LibFilePath& operator=(const LibFilePath& other);
  LibFilePath& operator=(const char* path);

  void SetPath(const char* path);
  // SetDrive, SetDir, AppendDir, SetName, SetExt ("wav" and ".wav" both give ".wav"; an empty
  // text removes the extension), SetFolder (drive and folder; server, name and extension stay)
  // and SetFileName (name and extension; a folder in the text is ignored) come from SplitPath.

  // Each getter but GetName returns the one result text, overwritten by the next getter.
  const char* GetFullPath() const;
  const char* GetQuotedPath() const;
  const char* GetFolder() const;
  const char* GetFileName() const;
  const char* GetName() const { return parts_.Name().c_str(); }
  // The drive part ("C:", empty without one) and the directory part ("/data/").
  const char* GetDrive() const { return parts_.Drive().c_str(); }
  const char* GetDir() const { return parts_.Dir().c_str(); }

  // The subfolders of this path's folder ("." and ".." included) and the files that this path
  // names as a pattern ("*.kta"; hidden files and folders left out), in the file system's order.
  int EnumSubdirs();
  int EnumFiles();
  // Builds the list first when there is none; null past its end.
  LibFilePath* GetSubdir(int i);
  LibFilePath* GetFile(int i);
  void ClearSubdirs();
  void ClearFiles();

  void CopyFrom(const LibFilePath& other);
  void Clear();
  // 1 when the file can be opened for reading (its name found whatever its case).
  int Exists() const;

 private:
  friend class torvi::sys::PathList<LibFilePath>;
  // An entry of a listing.
  explicit LibFilePath(const torvi::sys::PathParts& parts) : SplitPath(parts) {}

  mutable std::string pathText_;
};
