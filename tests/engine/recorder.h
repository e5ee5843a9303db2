#pragma once
// Recorder: a component that writes every lifecycle call it receives into a shared journal.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/time.h"

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  bool fixedOnce = true;  // record only the first FixedUpdate of each frame

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    if (!fixedOnce || lastFixedFrame_ != Time::frameCount()) Note("FixedUpdate");
    lastFixedFrame_ = Time::frameCount();
  }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

 private:
  void Note(const std::string& what) { journal_.push_back(tag_ + "." + what); }
  Journal& journal_;
  std::string tag_;
  int64_t lastFixedFrame_ = -1;
};
