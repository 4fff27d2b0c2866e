#include "pdf/PdfBlockPool.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <new>

namespace kestravo::pdf {

namespace {

// Class c holds blocks of 16 c + 8 bytes (what the general allocator would
// give the largest size of the class anyway), so that any value of the class
// fits any block. Kept blocks are poisoned for the address sanitizer, so that
// a use after free is still reported; they are listed in arrays of their own
// rather than linked through themselves, so that the leak checker, which
// reaches them through those arrays, sees every kept block.
constexpr size_t kBlockClasses = 8;     // blocks of 24 to 136 bytes
constexpr uint32_t kBlocksKept = 4096;  // per class

constexpr size_t BlockClass(size_t size) { return size <= 24 ? 1 : (size + 7) / 16; }
constexpr size_t BlockSize(size_t blockClass) { return 16 * blockClass + 8; }

// Trivially destructible, so that reaching it costs no guard. Index 0 unused.
struct TKeptBlocks {
  void** Blocks[kBlockClasses + 1];  // room for Room[c] blocks of class c
  uint32_t Count[kBlockClasses + 1];
  uint32_t Room[kBlockClasses + 1];
  uint32_t Pauses;  // TPdfKeptValuesPause objects alive on the thread
  bool Owned;       // the owner below exists for this thread
  bool Gone;        // the thread's kept blocks are gone: everything goes straight back
};
thread_local constinit TKeptBlocks kept{};

void FreeKeptBlocks(TKeptBlocks& k) {
  for (size_t c = 1; c <= kBlockClasses; ++c) {
    for (uint32_t i = 0; i < k.Count[c]; ++i) {
      ASAN_UNPOISON_MEMORY_REGION(k.Blocks[c][i], BlockSize(c));
      ::operator delete(k.Blocks[c][i]);
    }
    ::operator delete(k.Blocks[c]);
    k.Blocks[c] = nullptr;
    k.Count[c] = 0;
    k.Room[c] = 0;
  }
}

// Frees a thread's kept blocks when the thread ends (objects of static
// storage are destroyed after those of the thread: their values go straight
// back then).
struct TKeptBlocksOwner {
  ~TKeptBlocksOwner() {
    kept.Gone = true;
    FreeKeptBlocks(kept);
  }
};

// Room for more kept blocks of class c, doubling up to kBlocksKept; false
// when none can be had (the block then goes back).
bool GrowRoom(TKeptBlocks& k, size_t c) noexcept {
  const uint32_t room = k.Room[c] == 0 ? 64 : 2 * k.Room[c];
  auto* blocks = static_cast<void**>(::operator new(room * sizeof(void*), std::nothrow));
  if (blocks == nullptr) return false;
  for (uint32_t i = 0; i < k.Count[c]; ++i) blocks[i] = k.Blocks[c][i];
  ::operator delete(k.Blocks[c]);
  k.Blocks[c] = blocks;
  k.Room[c] = room;
  return true;
}

}  // namespace

void* TakeBlock(size_t size) {
  const size_t c = BlockClass(size);
  if (size == 0 || c > kBlockClasses) return ::operator new(size);
  TKeptBlocks& k = kept;
  if (k.Count[c] == 0) return ::operator new(BlockSize(c));
  void* block = k.Blocks[c][--k.Count[c]];
  ASAN_UNPOISON_MEMORY_REGION(block, BlockSize(c));
  return block;
}

void GiveBlock(void* memory, size_t size) noexcept {
  if (memory == nullptr) return;
  const size_t c = BlockClass(size);
  TKeptBlocks& k = kept;
  if (size == 0 || c > kBlockClasses || k.Gone || k.Pauses != 0 || k.Count[c] >= kBlocksKept ||
      (k.Count[c] == k.Room[c] && !GrowRoom(k, c))) {
    ::operator delete(memory);
    return;
  }
  if (!k.Owned) {
    // Registers the owner's destruction at the thread's end.
    thread_local TKeptBlocksOwner owner;
    (void)owner;
    k.Owned = true;
  }
  k.Blocks[c][k.Count[c]++] = memory;
  ASAN_POISON_MEMORY_REGION(memory, BlockSize(c));
}

TPdfKeptValuesPause::TPdfKeptValuesPause() {
  ++kept.Pauses;
  FreeKeptBlocks(kept);
}

TPdfKeptValuesPause::~TPdfKeptValuesPause() { --kept.Pauses; }

}  // namespace kestravo::pdf
