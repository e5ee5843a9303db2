#include "platform/notify/reminder_store.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

ReminderState ReminderStore::Load() const {
  ReminderState state;
  std::ifstream in(path());
  if (!in) return state;
  try {
    json j = json::parse(in);
    if (!j.is_object()) return state;
    if (j.contains("pending") && j["pending"].is_object()) {
      const json& p = j["pending"];
      PendingReminder r;
      r.title = p.value("title", "");
      r.body = p.value("body", "");
      r.icon = p.value("icon", "");
      r.fireAtUnix = p.value("fire_at", int64_t{0});
      r.token = p.value("token", "");
      state.pending = r;
    }
    if (j.contains("shown") && j["shown"].is_array()) {
      for (const json& id : j["shown"])
        if (id.is_number_unsigned()) state.shown.push_back(id.get<uint32_t>());
    }
    state.agentPid = j.value("agent_pid", 0);
  } catch (const std::exception&) {
    return ReminderState{};  // a broken file withdraws nothing and schedules nothing
  }
  return state;
}

bool ReminderStore::Save(const ReminderState& state) const {
  json j = json::object();
  if (state.pending) {
    const PendingReminder& r = *state.pending;
    j["pending"] = {
        {"title", r.title}, {"body", r.body}, {"icon", r.icon}, {"fire_at", r.fireAtUnix}, {"token", r.token}};
  }
  j["shown"] = state.shown;
  if (state.agentPid > 0) j["agent_pid"] = state.agentPid;
  const std::string tmp = path() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump() << "\n";
    out.flush();
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), path().c_str()) == 0;
}

bool ReminderStore::IsAgent(pid_t pid) {
  if (pid <= 0 || pid == getpid()) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str().find(std::string("--reminder-agent") + '\0') != std::string::npos;
}

bool ReminderStore::StopAgent(pid_t pid) {
  if (!IsAgent(pid)) return false;
  return kill(pid, SIGTERM) == 0;
}
