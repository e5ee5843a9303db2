#pragma once
// FrameKey: the bytes of everything one frame's drawing depends on (target size, camera, every draw with its
// program, uniforms, mesh and texture versions, the 2D passes' geometry). Two equal keys draw the same
// picture, so the renderer can leave an unchanged frame as it is. A pass that cannot describe itself adds
// a unique value, which makes every frame count as changed.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class FrameKey {
 public:
  void Clear() { bytes_.clear(); }
  void AddBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  template <typename T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "FrameKey::Add takes plain values; use AddBytes for arrays");
    AddBytes(&value, sizeof value);
  }
  // Never equal to any earlier key.
  void AddUnique() { Add(++unique_); }
  size_t size() const { return bytes_.size(); }
  const uint8_t* data() const { return bytes_.data(); }
  bool operator==(const FrameKey& o) const { return bytes_ == o.bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  static inline uint64_t unique_ = 0;
};
