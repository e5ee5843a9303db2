#pragma once
// AttManager: the tracking-consent status, which the desktop does not have: always -1. Nothing asks it.
#include "platform/engine/singleton_component.h"

class AttManager : public SingletonComponent<AttManager> {
 public:
  int GetAttStatus() const { return -1; }
};
