#pragma once
// A child of a window that the window does not show at start: built the first
// time it is asked for, so that the start pays nothing for it.

#include <functional>
#include <utility>

namespace kestravo::app {

template <class T>
class TOnDemand {
 public:
  // build makes the object, a Qt child of the window that owns it.
  explicit TOnDemand(std::function<T*()> build) : build_(std::move(build)) {}
  TOnDemand(const TOnDemand&) = delete;
  TOnDemand& operator=(const TOnDemand&) = delete;

  T* get() {
    if (!object_) object_ = build_();
    return object_;
  }
  T* operator->() { return get(); }
  // The object if it was built, nothing otherwise; builds nothing.
  T* IfBuilt() const { return object_; }

 private:
  std::function<T*()> build_;
  T* object_ = nullptr;  // owned by its Qt parent
};

}  // namespace kestravo::app
