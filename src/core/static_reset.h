#pragma once
// StaticReset: how a class with process-wide state puts it back as at load, so that one process can run
// many games (the tests, the benchmarks). A class registers its reset beside its statics: in its .cpp
//   namespace { const StaticReset reset(Layer::Tank, &FishBuilder::Reset); }
// or, for statics defined in the header, as a member
//   static inline const StaticReset reset_{Layer::Tank, &Reset};
// StaticReset::ResetAll() runs every registered reset. A program that does not link a class has none of its
// statics, and so none of its resets either.
#include <vector>

// The folders of src/ from the bottom up, in the order of src/layers.
enum class Layer {
  Core,
  Engine,
  Net,
  Storage,
  Threads,
  Physics,
  Render,
  Audio,
  Device,
  Ui,
  Notify,
  Analytics,
  Remote,
  Ads,
  Review,
  State,
  Text,
  Services,
  Clock,
  Tank,
  Screens,
  Cloud,
  App,
};

class StaticReset {
 public:
  using Fn = void (*)();
  StaticReset(Layer layer, Fn reset);
  StaticReset(const StaticReset&) = delete;
  StaticReset& operator=(const StaticReset&) = delete;

  // From the top layer down, so nothing above reads a lower value while it is being reset; within a layer
  // in no set order (the resets of one folder do not depend on each other).
  static void ResetAll();

 private:
  struct Entry {
    Layer layer;
    Fn reset;
  };
  static std::vector<Entry>& Entries();
};
