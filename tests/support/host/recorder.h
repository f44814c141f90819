#pragma once

#include <string>
#include <vector>

#include "host/scene.h"

namespace testing_support {

// A behaviour that writes each lifecycle call it gets into a shared journal, as "name:Call".
class Recorder : public host::Behaviour {
 public:
  Recorder(std::vector<std::string>& journal, std::string name)
      : journal_(journal), name_(std::move(name)) {}

  void Note(const std::string& what) { journal_.push_back(name_ + ":" + what); }

 protected:
  void OnCreated() override { Note("Created"); }
  void OnEnabled() override { Note("Enabled"); }
  void OnDisabled() override { Note("Disabled"); }
  void OnFirstFrame() override { Note("FirstFrame"); }
  void OnFrame() override { Note("Frame"); }
  void OnAfterFrame() override { Note("AfterFrame"); }
  void OnPhysicsStep() override { Note("Physics"); }
  void OnDestroyed() override { Note("Destroyed"); }
  void OnQuit() override { Note("Quit"); }

 private:
  std::vector<std::string>& journal_;
  std::string name_;
};

// A behaviour with no calls of its own, to own routines in tests.
class Host : public host::Behaviour {};

}  // namespace testing_support
