#include "screens/ui_manager.h"

#include "clock/time_server.h"
#include "platform/engine/log.h"

void UIManager::Update() {
  if (resolutionChanged <= 1) {
    if (resolutionChanged == 1) RunStartUp();
    ++resolutionChanged;
  }
}

void UIManager::RunStartUp() {
  Debug::Log("resolutionChanged");
  if (auto* clock = GetComponent<TimeServer>()) clock->SyncDate();
}
