// The one configuration object of a process (the suite's LibRegistry, the editor's
// LibToolsRegistry): whoever creates it owns it; GetInstance before any creation makes one that
// nobody owns, with a warning. A later construction takes the place of the earlier object and
// deletes it only when nobody owns it (an owner's object stays its owner's to delete).
#pragma once

#include "Trace.h"

namespace torvi::sys {

template <typename Config>
class RegistryInstance {
 public:
  // From Config's constructor.
  static void Adopt(Config* object) {
    if (instance_) {
      TraceText("Warning, instance registry re-created\n");
      if (madeOnDemand_) delete instance_;
    }
    instance_ = object;
    madeOnDemand_ = false;
  }
  // From Config's destructor; true when the object was the instance.
  static bool Release(const Config* object) {
    if (instance_ != object) return false;
    instance_ = nullptr;
    madeOnDemand_ = false;
    return true;
  }
  // The instance; `make` constructs one (which adopts itself) when there is none.
  template <typename Make>
  static Config* Get(Make make) {
    if (!instance_) {
      TraceText("Warning : registry was not created\n");
      make();
      madeOnDemand_ = true;
    }
    return instance_;
  }

 private:
  static inline Config* instance_ = nullptr;
  static inline bool madeOnDemand_ = false;
};

}  // namespace torvi::sys
