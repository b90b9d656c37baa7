#include "RegisteredMessages.h"

#include <map>
#include <mutex>
#include <vector>

#include "Cp1252.h"
#include "FileIo.h"
#include "LockFile.h"
#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

constexpr std::size_t kMaxName = 255;

// Numbers already looked up by this process, per runtime folder (tests change TORVI_HOME).
std::mutex g_cacheMutex;
std::map<std::string, UINT> g_cache;

// The table is one name per line; the line's index gives the number. Lines are only ever
// appended, so a number never changes while the runtime folder lives.
bool ReadTable(const std::string& path, std::vector<std::string>& names) {
  int error = 0;
  auto file = io::File::Open(path, io::OpenMode::Read, &error, {.noFollow = true});
  if (!file) return error == ENOENT;
  const std::int64_t size = file->Size();
  // 0x4000 names of at most 256 bytes each: anything larger is not our table.
  if (size < 0 || size > static_cast<std::int64_t>(0x4000 * (kMaxName + 1))) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!file->ReadExact(text.data(), text.size())) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) return false;  // written atomically, so never cut short
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool WriteTable(const std::string& path, const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += name + '\n';
  auto file = io::AtomicFile::Create(path, nullptr, 0600);
  return file && file->Write(text.data(), text.size()) == text.size() && file->Commit();
}

}  // namespace

UINT RegisterWindowMessage(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name.find_first_of("\r\n") != std::string::npos) {
    TraceFormat("RegisterWindowMessage, bad name \"%s\"\n", name.c_str());
    return 0;
  }
  const std::string folder = RuntimeFolder();
  const std::string key = folder + '\n' + Cp1252Upper(name);
  {
    std::lock_guard<std::mutex> guard(g_cacheMutex);
    const auto found = g_cache.find(key);
    if (found != g_cache.end()) return found->second;
  }
  LockFile lock(folder + "/atoms.lock");
  if (!lock.LockExclusive()) return 0;
  const std::string path = folder + "/atoms";
  std::vector<std::string> names;
  if (!ReadTable(path, names)) {
    TraceFormat("RegisterWindowMessage, cannot read %s\n", path.c_str());
    return 0;
  }
  std::size_t index = 0;
  while (index < names.size() && Cp1252CompareNoCase(names[index], name) != 0) ++index;
  if (index == names.size()) {
    if (kFirstRegisteredMessage + index > kLastRegisteredMessage) {
      TraceText("RegisterWindowMessage, the atom table is full\n");
      return 0;
    }
    names.push_back(name);
    if (!WriteTable(path, names)) {
      TraceFormat("RegisterWindowMessage, cannot write %s\n", path.c_str());
      return 0;
    }
  }
  const UINT number = kFirstRegisteredMessage + static_cast<UINT>(index);
  std::lock_guard<std::mutex> guard(g_cacheMutex);
  g_cache[key] = number;
  return number;
}

}  // namespace torvi::sys
