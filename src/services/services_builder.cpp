/*
 * Creates one scene object for each platform service, each carrying a single component; adding the
 * component is all the setup done here.
 */
#include "services/services_builder.h"

#include "platform/engine/game_object.h"
#include "platform/threads/main_loop_queue.h"
#include "services/ad_alternate_manager.h"
#include "services/ad_mob_control.h"
#include "services/att_manager.h"
#include "services/my_review_manager.h"
#include "services/notifications_manager.h"
#include "services/remote_config_manager.h"

void ServicesBuilder::Build() {
  // Made ahead of the services, so that the pump exists before one of them can hand over an
  // answer.
  GameObject::Create("SdkMainLoop")->AddComponent<MainLoopPump>();
  GameObject::Create("AdMobControl")->AddComponent<AdMobControl>();
  GameObject::Create("AdAlternateManager")->AddComponent<AdAlternateManager>();
  GameObject::Create("NotificationsManager")->AddComponent<NotificationsManager>();
  GameObject::Create("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
  GameObject::Create("MyReviewManager")->AddComponent<MyReviewManager>();
  GameObject::Create("AttManager")->AddComponent<AttManager>();
}
