#pragma once
// A stream standing for a file on a disk that fills up: it passes bytes on
// until its budget is spent, writes what still fits of the write that crosses
// it and then fails with the file stream's own message.

#include "toolkit/Stream.h"

#include <cstdint>

namespace kestravo::testsupport {

class TFullDiskStream : public toolkit::TStream {
 public:
  TFullDiskStream(toolkit::TStream& target, int64_t budget) : target_(target), budget_(budget) {}
  int64_t Read(void* buffer, int64_t count) override { return target_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    if (count > budget_) {
      if (budget_ > 0) target_.WriteBuffer(buffer, budget_);
      budget_ = 0;
      throw toolkit::EWriteError(
          "Erreur d'\xE9"
          "criture dans le flux");
    }
    budget_ -= count;
    return target_.Write(buffer, count);
  }
  int64_t Seek(int64_t offset, toolkit::TSeekOrigin origin) override { return target_.Seek(offset, origin); }

 private:
  toolkit::TStream& target_;
  int64_t budget_;
};

}  // namespace kestravo::testsupport
