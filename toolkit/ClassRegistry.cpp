/*
 * Maps alias names to shared class objects in one process-wide table, reached only under its
 * mutex. TClassRegistration notes the aliases added through it and removes them in its destructor;
 * TSharedClassRegistration counts users and keeps one such registration alive from the first
 * Acquire to the last Release. A lookup returns shared ownership, so a class in use outlives the
 * removal of its alias.
 */
#include "toolkit/ClassRegistry.h"

#include <map>
#include <mutex>

namespace kestravo::toolkit {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const TClass>, std::less<>> classes;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterClassAlias(const std::string& alias, std::shared_ptr<const TClass> cls) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.classes[alias] = std::move(cls);
}

void UnRegisterClassAlias(const std::string& alias) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.classes.erase(alias);
}

std::shared_ptr<const TClass> GetClass(const std::string& alias) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  const auto it = r.classes.find(alias);
  return it == r.classes.end() ? nullptr : it->second;
}

TClassRegistration::~TClassRegistration() {
  for (const std::string& alias : aliases_) UnRegisterClassAlias(alias);
}

void TClassRegistration::Add(const std::string& alias, std::shared_ptr<const TClass> cls) {
  RegisterClassAlias(alias, std::move(cls));
  aliases_.push_back(alias);
}

TSharedClassRegistration::TSharedClassRegistration(std::function<void(TClassRegistration&)> fill)
    : fill_(std::move(fill)) {}

void TSharedClassRegistration::Acquire() {
  std::lock_guard lock(mutex_);
  if (users_ > 0) {
    ++users_;
    return;
  }
  auto registration = std::make_unique<TClassRegistration>();
  // Filled as a local: if fill_ throws, its destructor removes the aliases already added, and
  // users_ stays 0.
  fill_(*registration);
  registration_ = std::move(registration);
  users_ = 1;
}

void TSharedClassRegistration::Release() {
  std::lock_guard lock(mutex_);
  if (users_ > 0 && --users_ == 0) registration_.reset();
}

}  // namespace kestravo::toolkit
