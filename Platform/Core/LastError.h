// The calling thread's last system error, as Windows codes: the file seam sets it on every
// failed call, and the programs read it back to tell the user what went wrong, in the system's
// English texts.
#pragma once

#include <string>

#include "WinTypes.h"

namespace torvi {

// The Windows codes that Linux errors map to.
enum : DWORD {
  ERROR_SUCCESS = 0,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_INVALID_DATA = 13,
  ERROR_NOT_SAME_DEVICE = 17,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_HANDLE_EOF = 38,
  ERROR_FILE_EXISTS = 80,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_DISK_FULL = 112,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_IO_DEVICE = 1117,
  ERROR_CANT_RESOLVE_FILENAME = 1921,
};

DWORD GetLastError();
void SetLastError(DWORD code);
// The Windows code of an errno value; an errno without one becomes an application code
// (bit 29 set), which no system text describes.
DWORD ErrorFromErrno(int error);
// SetLastError(ErrorFromErrno(error)).
void SetLastErrorFromErrno(int error);
// The system's English text for the code (without a line end); empty when it has none.
std::string SystemErrorText(DWORD code);

}  // namespace torvi
