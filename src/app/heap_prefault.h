#pragma once
// HeapPrefault: maps in heap pages on a thread of its own while the window and the GL driver start, then
// frees them back into the heap, so the first frame's buffers (the off-screen target and its depth, the
// pictures' GL copies, the driver's compiled shaders) land on pages the kernel has already handed over.
// Each page faulted in costs a few microseconds here; the first frame would otherwise fault in thousands.
#include <cstddef>
#include <thread>
#include <vector>

class HeapPrefault {
 public:
  explicit HeapPrefault(size_t bytes);
  ~HeapPrefault() { Release(); }
  HeapPrefault(const HeapPrefault&) = delete;
  HeapPrefault& operator=(const HeapPrefault&) = delete;

  // Waits for the thread and frees the pages. Call it once the heap keeps freed memory instead of trimming
  // it (GlRenderer raises the trim threshold) and before the first frame allocates.
  void Release();

 private:
  std::vector<char*> blocks_;
  std::thread thread_;
};
