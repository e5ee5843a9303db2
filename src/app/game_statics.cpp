/*
 * Puts static state back to its starting values by calling the classes' own Reset in layer order:
 * cloud and screens first, then tank, clock, services and state, with settings and physics last.
 * Hook tables are cleared along with the layer that owns them, so they must be installed again
 * before anything relies on them.
 */
#include "app/game_statics.h"

#include "clock/clock_hooks.h"
#include "clock/time_server.h"
#include "cloud/cloud_file_client.h"
#include "cloud/cloud_save_manager.h"
#include "cloud/save_recovery.h"
#include "core/settings.h"
#include "platform/audio/audio_listener.h"
#include "platform/threads/main_loop_queue.h"
#include "platform/notify/notification_service.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "screens/options.h"
#include "screens/screens_hooks.h"
#include "screens/shop.h"
#include "screens/ui_manager.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"
#include "services/remote_config_manager.h"
#include "services/services_hooks.h"
#include "services/sound_manager.h"
#include "state/care_rules.h"
#include "state/data_manager.h"
#include "state/fish_data.h"
#include "state/state_hooks.h"
#include "tank/boids_manager.h"
#include "tank/fish_builder.h"
#include "tank/tank_builder.h"
#include "tank/tank_hooks.h"
#include "tank/tank_layout.h"

void ResetGameStatics() {
  // From the top layer down, so nothing above reads a lower value while it is being reset.
  CloudSaveManager::Reset();  // cloud
  CloudFileClient::Reset();
  SaveRecovery::Reset();
  Shop::Reset();  // screens
  Options::Reset();
  ScreensHooks::Reset();
  UIManager::Reset();
  BoidsManager::Reset();  // tank
  TankHooks::Reset();
  FishBuilder::Reset();
  TankBuilder::Reset();
  TankLayout::Reset();
  TimeServer::Reset();    // clock (and the trusted time in core)
  ClockHooks::Reset();
  AdMobControl::Reset();  // services (and both ad networks)
  ServicesHooks::Reset();
  AudioListener::Reset();
  AnalyticsManager::Reset();
  RemoteConfigManager::Reset();
  MainLoopQueue::Reset();
  // Clears only the registered pointer. The service object belongs to whoever set it, as with the
  // unique_ptr in StartDesktopServices.
  NotificationService::Set(nullptr);
  SoundManager::Reset();
  DataManager::Reset();  // state
  FishData::Reset();
  StateHooks::Reset();
  CareRules::Reset();
  // A default-constructed Settings replaces all fields at once, so there is no list of fields to
  // keep in step here.
  Settings::Current() = Settings();  // core
  Physics::Reset();                  // platform
  PhysicsWorld::Reset();
}
