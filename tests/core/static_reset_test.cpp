// The registered resets run from the top layer down; a service is the installed one, else its default.
#include "core/static_reset.h"

#include <gtest/gtest.h>

#include <string>

#include "core/service.h"

namespace {
std::string order;
// Registered as engine, screens, state, which is neither the expected order nor its reverse, so
// registration order cannot pass by chance.
const StaticReset engine(Layer::Engine, [] { order += "engine "; });
const StaticReset screens(Layer::Screens, [] { order += "screens "; });
const StaticReset state(Layer::State, [] { order += "state "; });

struct Greeter : Service<Greeter, Layer::Core> {
  virtual ~Greeter() = default;
  virtual std::string Hello() { return "hello"; }
  void Reset() { ++resets; }
  int resets = 0;
};
struct Loud : Greeter {
  std::string Hello() override { return "HELLO"; }
};
}  // namespace

TEST(StaticReset, RunsFromTheTopLayerDownWhateverTheRegistrationOrder) {
  // Any earlier ResetAll in this process has appended to the string too.
  order.clear();
  StaticReset::ResetAll();
  EXPECT_EQ(order, "screens state engine ");
}

TEST(Service, IsTheInstalledOneElseTheDefaultWhichTheResetsPutBack) {
  Greeter& fallback = Greeter::Get();
  EXPECT_EQ(fallback.Hello(), "hello");
  Loud loud;
  Greeter::Set(&loud);
  EXPECT_EQ(Greeter::Get().Hello(), "HELLO");
  // Null uninstalls `loud`, and Get() returns the very same default object as before.
  Greeter::Set(nullptr);
  EXPECT_EQ(&Greeter::Get(), &fallback);

  Greeter::Set(&loud);
  // Counted from here, because other tests' resets may have raised it already.
  const int resets = fallback.resets;
  StaticReset::ResetAll();
  EXPECT_EQ(&Greeter::Get(), &fallback);
  EXPECT_EQ(fallback.resets, resets + 1);
}
