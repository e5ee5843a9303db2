#include "core/static_reset.h"

#include <algorithm>

std::vector<StaticReset::Entry>& StaticReset::Entries() {
  // Made on first use: registrations run during static initialisation, in no set order across files.
  static std::vector<Entry> entries;
  return entries;
}

StaticReset::StaticReset(Layer layer, Fn reset) {
  Entries().push_back({layer, reset});
}

void StaticReset::ResetAll() {
  std::vector<Entry> order = Entries();
  std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.layer > b.layer; });
  for (const Entry& e : order) e.reset();
}
