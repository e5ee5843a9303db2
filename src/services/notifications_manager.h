#pragma once
// NotificationsManager: the reminder notifications. ShowAuthorization is called when the tutorial ends and
// performs no action.
#include "core/scene_instance.h"

class NotificationsManager : public SceneInstance<NotificationsManager> {
 public:
  static void ShowAuthorization() {}
};
