#include "app/heap_prefault.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace {
// Below the mmap threshold main() sets, so the pieces come from the heap the driver allocates from later;
// freed side by side, they join into one free chunk.
constexpr size_t kPiece = 240 * 1024;
}  // namespace

HeapPrefault::HeapPrefault(size_t bytes) {
  blocks_.reserve(bytes / kPiece + 1);
  // The heap grows once for all the pieces instead of once for each; then back to glibc's default pad.
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  for (size_t done = 0; done < bytes; done += kPiece) {
    char* p = static_cast<char*>(std::malloc(kPiece));
    if (!p) break;
    blocks_.push_back(p);
  }
  mallopt(M_TOP_PAD, 128 * 1024);
  try {
    thread_ = std::thread([blocks = blocks_] {
      const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      for (char* b : blocks) {
        for (size_t i = 0; i < kPiece; i += page) static_cast<volatile char*>(b)[i] = 0;
      }
    });
  } catch (const std::system_error&) {
    // No thread: the pages are simply faulted in where they are used.
  }
}

void HeapPrefault::Release() {
  if (thread_.joinable()) thread_.join();
  for (char* b : blocks_) std::free(b);
  blocks_.clear();
}
