// The root of the suite's object model: every framework-derived class and most library classes
// carry their run-time class name.
#pragma once

#include <cstring>

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const char* GetRuntimeClassName() const { return "CObject"; }
  // True when this object's class is the named one or derives from it (as declared with
  // DECLARE_RUNTIME_CLASS along the chain).
  virtual bool IsKindOf(const char* className) const { return std::strcmp(className, "CObject") == 0; }
};

// In a class body: DECLARE_RUNTIME_CLASS(ThisClass, BaseClass)
#define DECLARE_RUNTIME_CLASS(ThisClass, BaseClass)                                  \
 public:                                                                             \
  const char* GetRuntimeClassName() const override { return #ThisClass; }            \
  bool IsKindOf(const char* className) const override {                              \
    return std::strcmp(className, #ThisClass) == 0 || BaseClass::IsKindOf(className); \
  }                                                                                  \
                                                                                     \
 private:
