#pragma once
// The process-wide class registry: a class is registered under an alias name at
// start-up and removed at shutdown; a lookup gives the class or nothing, and an
// object is created through the class's virtual constructor.
//
// A "class" here is a factory object. Callers that know which family they look
// up (fonts, image creators) ask for it with FindClassAs<Factory>().

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestravo::toolkit {

class TClass {
 public:
  virtual ~TClass() = default;
  // The name the class is known by (its C++ class name, for messages).
  virtual const std::string& ClassName() const = 0;
};

// A class whose virtual constructor takes Args... and yields a Product.
template <class Product, class... Args>
class TClassOf : public TClass {
 public:
  using Constructor = std::function<std::unique_ptr<Product>(Args...)>;

  TClassOf(std::string className, Constructor constructor)
      : className_(std::move(className)), constructor_(std::move(constructor)) {}

  const std::string& ClassName() const override { return className_; }
  std::unique_ptr<Product> Create(Args... args) const { return constructor_(std::forward<Args>(args)...); }

 private:
  std::string className_;
  Constructor constructor_;
};

// Registers (or replaces) the class under the alias.
void RegisterClassAlias(const std::string& alias, std::shared_ptr<const TClass> cls);
// Removes the alias; nothing happens when it is not registered.
void UnRegisterClassAlias(const std::string& alias);
// The class registered under the alias (exact, case-sensitive), or nullptr.
std::shared_ptr<const TClass> GetClass(const std::string& alias);

template <class Family>
std::shared_ptr<const Family> FindClassAs(const std::string& alias) {
  return std::dynamic_pointer_cast<const Family>(GetClass(alias));
}

// Registers a set of aliases for the lifetime of the object (start-up to shutdown).
class TClassRegistration {
 public:
  TClassRegistration() = default;
  TClassRegistration(const TClassRegistration&) = delete;
  TClassRegistration& operator=(const TClassRegistration&) = delete;
  ~TClassRegistration();

  void Add(const std::string& alias, std::shared_ptr<const TClass> cls);

 private:
  std::vector<std::string> aliases_;
};

// A set of aliases shared by nested holders (the program's and a test
// fixture's): the first Acquire registers them through fill, the last Release
// removes them, so an inner holder never takes away what an outer one provides.
class TSharedClassRegistration {
 public:
  explicit TSharedClassRegistration(std::function<void(TClassRegistration&)> fill);
  TSharedClassRegistration(const TSharedClassRegistration&) = delete;
  TSharedClassRegistration& operator=(const TSharedClassRegistration&) = delete;

  void Acquire();
  void Release();

 private:
  std::mutex mutex_;
  int users_ = 0;
  std::function<void(TClassRegistration&)> fill_;
  std::unique_ptr<TClassRegistration> registration_;
};

}  // namespace kestravo::toolkit
