#include "DialogTemplate.h"

#include <map>
#include <mutex>

namespace torvi::ui {
namespace {

std::mutex& TemplatesLock() {
  static std::mutex lock;
  return lock;
}

// Node-based, so a returned pointer stays valid while other ids are registered.
std::map<UINT, DialogTemplate>& Templates() {
  static std::map<UINT, DialogTemplate> templates;
  return templates;
}

}  // namespace

void RegisterDialogTemplate(UINT id, DialogTemplate dialogTemplate) {
  std::lock_guard<std::mutex> guard(TemplatesLock());
  Templates()[id] = std::move(dialogTemplate);
}

const DialogTemplate* FindDialogTemplate(UINT id) {
  std::lock_guard<std::mutex> guard(TemplatesLock());
  auto it = Templates().find(id);
  return it != Templates().end() ? &it->second : nullptr;
}

}  // namespace torvi::ui
