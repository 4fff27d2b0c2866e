#pragma once
// Exceptions of the toolkit. Message() is the text exactly as the user or the
// caller must see it; what() returns the same bytes.

#include <exception>
#include <string>

namespace kestravo::toolkit {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The same text for displays beyond the code page (UTF-8), set where the
  // message had to give up letters, such as those of a file name as the user
  // gave it; empty otherwise.
  const std::string& Utf8Message() const noexcept { return utf8Message_; }
  void SetUtf8Message(std::string text) { utf8Message_ = std::move(text); }

 private:
  std::string message_;
  std::string utf8Message_;
};

// The silent abort: ends a handler without any message.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Stream errors.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
  EStreamError(std::string message, int systemError) : Exception(std::move(message)), systemError_(systemError) {}
  // The errno the system gave for the failure, 0 when none: the message stays
  // the toolkit's, a caller may say more.
  int SystemError() const noexcept { return systemError_; }

 private:
  int systemError_ = 0;
};

class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

}  // namespace kestravo::toolkit
