// A settings record described once: per stored field its profile key, the member it fills, and
// the range an option page accepts. Loading at start, an option page's "Defaults" and "Set as
// defaults" all iterate the one description; the built-in values are the record's own initial
// values, so a key and its default stand in one place.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "LibRegistry.h"

template <class Record>
struct LibProfileField {
  const char* key;
  int Record::*number = nullptr;  // stored as a number
  float Record::*real = nullptr;  // stored as "%f" text
  int min = 0;                    // the range an option page accepts; min == max: any value
  int max = 0;
};

template <class Record>
constexpr LibProfileField<Record> ProfileNumber(const char* key, int Record::*member, int min = 0, int max = 0) {
  return {key, member, nullptr, min, max};
}
template <class Record>
constexpr LibProfileField<Record> ProfileReal(const char* key, float Record::*member, int min = 0, int max = 0) {
  return {key, nullptr, member, min, max};
}

// The key of a field, after an optional prefix ("<channel name> WidthDistrib").
inline std::string LibProfileKey(const char* prefix, const char* key) {
  return prefix != nullptr && prefix[0] != '\0' ? std::string(prefix) + " " + key : std::string(key);
}

// Inlined for a record without int fields, GCC 12 reports the int branch of these walks, which
// never runs there (a null member pointer), as a read of an uninitialised int.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Every field from the profile; a missing value takes the field's value in `builtIn`.
template <class Record, std::size_t N>
void ReadProfileFields(LibRegistry& registry, Record& record, const LibProfileField<Record> (&fields)[N],
                       const Record& builtIn = Record(), const char* prefix = nullptr) {
  for (const LibProfileField<Record>& f : fields) {
    const std::string key = LibProfileKey(prefix, f.key);
    if (f.number != nullptr) record.*f.number = registry.GetProfileInt(key.c_str(), builtIn.*f.number);
    if (f.real != nullptr) record.*f.real = registry.GetProfileFloat(key.c_str(), builtIn.*f.real);
  }
}

// Every field into the profile.
template <class Record, std::size_t N>
void WriteProfileFields(LibRegistry& registry, const Record& record, const LibProfileField<Record> (&fields)[N],
                        const char* prefix = nullptr) {
  for (const LibProfileField<Record>& f : fields) {
    const std::string key = LibProfileKey(prefix, f.key);
    if (f.number != nullptr) registry.WriteProfileInt(key.c_str(), record.*f.number);
    if (f.real != nullptr) registry.WriteProfileFloat(key.c_str(), record.*f.real);
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Every field from another record (the built-in values: a default-made one).
template <class Record, std::size_t N>
void CopyProfileFields(Record& record, const LibProfileField<Record> (&fields)[N], const Record& from) {
  for (const LibProfileField<Record>& f : fields) {
    if (f.number != nullptr) record.*f.number = from.*f.number;
    if (f.real != nullptr) record.*f.real = from.*f.real;
  }
}

// The field of that member; null when the description has none.
template <class Record, std::size_t N, class Member>
const LibProfileField<Record>* FindProfileField(const LibProfileField<Record> (&fields)[N], Member Record::*member) {
  for (const LibProfileField<Record>& f : fields) {
    if constexpr (std::is_same_v<Member, int>) {
      if (f.number == member) return &f;
    } else {
      if (f.real == member) return &f;
    }
  }
  return nullptr;
}
