#pragma once
// Freed PDF values kept per thread for the next ones: a document makes and
// frees them by the hundred per page, and taking a kept block back costs a
// fraction of a round trip through the general allocator.

#include <cstddef>

namespace kestravo::pdf {

// A block of at least size bytes: a kept one of its class if any, else one
// from the general allocator.
void* TakeBlock(size_t size);
// Keeps a block of TakeBlock(size) for the next request of its class, or gives
// it back to the general allocator (too large, enough kept, or a pause alive).
void GiveBlock(void* memory, size_t size) noexcept;

// While one lives on a thread, freed values go straight back to the general
// allocator and none kept from before stays: memory freed then can go back
// to the system (a document released as it is written).
class TPdfKeptValuesPause {
 public:
  TPdfKeptValuesPause();
  ~TPdfKeptValuesPause();
  TPdfKeptValuesPause(const TPdfKeptValuesPause&) = delete;
  TPdfKeptValuesPause& operator=(const TPdfKeptValuesPause&) = delete;
};

}  // namespace kestravo::pdf
