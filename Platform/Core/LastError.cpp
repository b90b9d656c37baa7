/*
 * Keeps one error code per thread and turns errno values and Windows codes into something the user
 * can read. A failed call's errno goes through ErrorFromErrno into the thread's slot, and a later
 * GetLastError on the same thread gives the code that SystemErrorText looks up. WaveErrorText
 * stands apart: it words sound device codes, which are a separate numbering, and never touches the
 * slot.
 */
#include "LastError.h"
#include "WaveErrorText.h"

#include <cerrno>

namespace torvi {
namespace {

// Setting an error on one thread leaves the others' codes alone, so a code must be read on the
// thread where the call failed. It stays until the next SetLastError there; reading does not clear
// it.
thread_local DWORD t_lastError = ERROR_SUCCESS;

constexpr DWORD kApplicationCode = 0x20000000u;

struct ErrnoCode {
  int error;
  DWORD code;
};

// Searched from the top, so the first match wins. Several errno values share one code, so the
// errno cannot be recovered from the code.
constexpr ErrnoCode kErrnoCodes[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},  // Windows refuses to open a folder as a file this way
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EWOULDBLOCK, ERROR_SHARING_VIOLATION},  // a file locked by another program
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EIO, ERROR_IO_DEVICE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

struct CodeText {
  DWORD code;
  const char* text;
};

// The system's message table, in English.
constexpr CodeText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};

}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

DWORD ErrorFromErrno(int error) {
  for (const ErrnoCode& e : kErrnoCodes) {
    if (e.error == error) return e.code;
  }
  // The marker bit keeps an unmapped errno from passing for a Windows code of the same number.
  // EPIPE is 32 on Linux and becomes 0x20000020; as plain 32 it would read as
  // ERROR_SHARING_VIOLATION.
  return kApplicationCode | static_cast<DWORD>(error & 0xFFFF);
}

void SetLastErrorFromErrno(int error) { SetLastError(ErrorFromErrno(error)); }

std::string SystemErrorText(DWORD code) {
  for (const CodeText& t : kTexts) {
    if (t.code == code) return t.text;
  }
  // Application codes made by ErrorFromErrno end here too, so a caller needs wording of its own
  // for an empty answer.
  return {};
}

// The same number means different things here and in SystemErrorText: 5 is a bad device handle
// here, but access denied there.
std::string WaveErrorText(bool input, DWORD code) {
  const std::string device = input ? "sound input" : "sound output";
  switch (code) {
    case 1: return "An unspecified error occurred in the " + device + ".";
    case 2: return "The " + device + " device identifier is out of range.";
    case 3: return "The " + device + " driver failed to enable.";
    case 4: return "The " + device + " device is already allocated.";
    case 5: return "The " + device + " device handle is invalid.";
    case 6: return "No " + device + " driver is installed.";
    case 7: return "Not enough memory for the " + device + ".";
    case 8: return "The " + device + " does not support this function.";
    case 11: return "An invalid parameter was passed to the " + device + ".";
    // The std::string comes first because the conditional yields a plain character pointer, and
    // two pointers cannot be added.
    case 32: return std::string("The ") + (input ? "sound input cannot record" : "sound output cannot play") +
                    " in this wave format.";
    case 33: return input ? "The sound input is still recording." : "The sound output is still playing.";
    case 34: return "The wave header is not prepared.";
    default: return {};
  }
}

}  // namespace torvi
