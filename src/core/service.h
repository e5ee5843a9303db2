#pragma once
// Service<T>: how the game reaches a process-wide service, T::Get(). It is the implementation installed
// with T::Set, else T's built-in default (a `Default`, made on first use). Set(nullptr) restores the
// default, and so does StaticReset::ResetAll, which also calls the default's own Reset() if it has one.
//
//   class AudioDevice : public Service<AudioDevice, Layer::Audio, NullAudioDevice> { ... };
//   AudioDevice::Get().Play(...);
//
// A thing of the scene, which may be absent, is reached otherwise: T::instance(), nullptr when there is none.
#include "core/static_reset.h"

template <class T, Layer L, class Default = T>
class Service {
 public:
  static T& Get() {
    (void)reset_;  // instantiates the registration with the first use
    return installed_ ? *installed_ : DefaultService();
  }
  // The service to use from now on; nullptr restores the default. The caller keeps it alive meanwhile.
  static void Set(T* service) {
    (void)reset_;
    installed_ = service;
  }

 private:
  static Default& DefaultService() {
    static Default service;
    // Noted once, under the guard of its first use: Get may run on any thread.
    static Default* const noted = made_ = &service;
    return *noted;
  }
  static void ResetService() {
    installed_ = nullptr;
    if constexpr (requires(Default& d) { d.Reset(); }) {
      if (made_) made_->Reset();
    }
  }

  static inline T* installed_ = nullptr;
  static inline Default* made_ = nullptr;
  static inline const StaticReset reset_{L, &ResetService};
};
