#pragma once
// The value objects of DataManager. Each one stands for one named value and reads like a plain variable:
//
//   int g = DataManager::UserGold;          // implicit read
//   DataManager::UserGold = g + 300;        // write-through
//   DataManager::UserGold.Get() / .Set(v)   // the same, spelled out
//
// They are not copyable, so `auto x = DataManager::UserGold;` fails to compile instead of copying the cache;
// write `int x = ...` or `auto x = DataManager::UserGold.Get();`.
//
// StoredValue<T> is the common case: loaded from the save file at the first read (or a default computed
// then, which is not written), held in memory afterwards, stored at every write. The few values with rules
// of their own hook into it through a Behaviour of plain function pointers; the rest of DataManager's values
// with a distinct read or write (write-once, not cached, derived) have their own small classes in
// data_manager.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/date_time.h"

class SaveFile;

namespace stored_value_detail {
// The save file opened by DataManager::Open; using it before is a programming error.
SaveFile& Store();
// Counts DataManager::Open and Reset calls: a cache filled under an older generation reads as not loaded,
// so opening another folder (a test, a restore) never serves values of the previous file.
uint32_t Generation();
// Makes every cache read as not loaded, so the next read of each value loads it from the file again.
void Invalidate();
int32_t Load(const char* key, int32_t fallback);
bool Load(const char* key, bool fallback);
std::string Load(const char* key, const std::string& fallback);
DateTime Load(const char* key, DateTime fallback);
void Save(const char* key, int32_t value);
void Save(const char* key, bool value);
void Save(const char* key, const std::string& value);
void Save(const char* key, DateTime value);
bool Exists(const char* key);
}  // namespace stored_value_detail

// Whether a cache holds the current file's value; reads and assigns like the bool it replaces.
class LoadedFlag {
 public:
  constexpr LoadedFlag() = default;
  LoadedFlag(const LoadedFlag&) = delete;
  operator bool() const { return generation_ != 0 && generation_ == stored_value_detail::Generation(); }
  const LoadedFlag& operator=(bool loaded) const {
    generation_ = loaded ? stored_value_detail::Generation() : 0;
    return *this;
  }

 private:
  mutable uint32_t generation_ = 0;
};

// A value object that is neither copied nor moved.
class ValueObject {
 public:
  constexpr ValueObject() = default;
  ValueObject(const ValueObject&) = delete;
  ValueObject& operator=(const ValueObject&) = delete;
};

template <class T>
class StoredValue : public ValueObject {
 public:
  struct Behaviour {
    T (*makeDefault)() = nullptr;        // the default when the key is missing, taken at the first read
    void (*loaded)(const T&) = nullptr;  // after the first read (log lines, dependent values)
    T (*limit)(T) = nullptr;             // applied to every written value before it is held and stored
    void (*stored)(const T&) = nullptr;  // after every write
  };

  constexpr StoredValue(const char* key, T fallback, Behaviour behaviour = {})
      : key_(key), value_(fallback), fallback_(fallback), behaviour_(behaviour) {}

  const T& Get() const {
    if (!loaded_) Load();
    return value_;
  }
  operator T() const { return Get(); }

  void Set(T v) {
    if (behaviour_.limit) v = behaviour_.limit(v);
    value_ = v;
    loaded_ = true;
    Persist();
    if (behaviour_.stored) behaviour_.stored(value_);
  }
  StoredValue& operator=(const T& v) {
    Set(v);
    return *this;
  }
  StoredValue& operator+=(const T& d) requires std::is_arithmetic_v<T> {
    Set(Get() + d);
    return *this;
  }
  StoredValue& operator-=(const T& d) requires std::is_arithmetic_v<T> {
    Set(Get() - d);
    return *this;
  }

  const char* key() const { return key_; }
  bool loaded() const { return loaded_; }
  // Back to the built-in fallback, as before the first read.
  void Forget() const {
    value_ = fallback_;
    loaded_ = false;
  }

 private:
  void Load() const {
    const T fallback = behaviour_.makeDefault ? behaviour_.makeDefault() : fallback_;
    if constexpr (std::is_enum_v<T>) {
      value_ = static_cast<T>(stored_value_detail::Load(key_, static_cast<int32_t>(fallback)));
    } else {
      value_ = stored_value_detail::Load(key_, fallback);
    }
    loaded_ = true;
    if (behaviour_.loaded) behaviour_.loaded(value_);
  }
  void Persist() const {
    if constexpr (std::is_enum_v<T>) {
      stored_value_detail::Save(key_, static_cast<int32_t>(value_));
    } else {
      stored_value_detail::Save(key_, value_);
    }
  }

  const char* key_;
  mutable T value_;
  T fallback_;
  Behaviour behaviour_;
  LoadedFlag loaded_;
};

inline bool operator==(const StoredValue<std::string>& a, std::string_view b) {
  return a.Get() == b;
}

// A value held in memory only (never stored), in the same style as the stored ones.
template <class T>
class MemoryValue : public ValueObject {
 public:
  explicit constexpr MemoryValue(T initial) : value_(initial) {}
  const T& Get() const { return value_; }
  operator T() const { return value_; }
  void Set(T v) { value_ = v; }
  MemoryValue& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  MemoryValue& operator+=(const T& d) {
    value_ += d;
    return *this;
  }
  MemoryValue& operator-=(const T& d) {
    value_ -= d;
    return *this;
  }

 private:
  T value_;
};

// A value that always reads the same (owned catalogue counts).
template <class T>
class FixedValue : public ValueObject {
 public:
  explicit constexpr FixedValue(T value) : value_(value) {}
  constexpr T Get() const { return value_; }
  constexpr operator T() const { return value_; }

 private:
  T value_;
};
