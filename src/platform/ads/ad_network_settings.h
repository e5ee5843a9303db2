#pragma once
// AdNetworkSettings: how the local ad networks behave, from the ads.* settings, so a run can make them
// fail or hang to exercise the game's fallbacks:
//   ads.primary.unit_id       "ca-app-pub-<16 digits>/<10 digits>"; another form fails every load
//   ads.primary.fail_init     "true": initialisation fails; "hang": it never completes; "throw": it throws
//   ads.primary.fail_load     "true": loads fail; "hang": they never answer
//   ads.primary.fail_show     "true": shows fail; "hang": a show is never reported again
//   ads.alternate.game_id     seven decimal digits; another form is reported as an error at initialisation
//   ads.alternate.fail        "true": videos finish as failed; "error": the SDK reports an error; "hang": silent
//   ads.load_seconds          how long a load takes (default 0.4)
//   ads.video_seconds         the length of a video before its reward (default 15)
#include <string>

enum class AdFault { None, Fail, Hang, Error };

struct AdNetworkSettings {
  static std::string Get(const std::string& key, const std::string& fallback = "");
  static AdFault Fault(const std::string& key);
  static double Seconds(const std::string& key, double fallback);
};
