#include "ResourceStrings.h"

namespace torvi::ui {
namespace {
StringTableLoader& Loader() {
  static StringTableLoader loader;
  return loader;
}
}  // namespace

bool LoadResourceString(UINT id, std::string& out) {
  out.clear();
  const StringTableLoader& loader = Loader();
  return loader ? loader(id, out) : false;
}

void SetStringTableLoader(StringTableLoader loader) { Loader() = std::move(loader); }

}  // namespace torvi::ui
