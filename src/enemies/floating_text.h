#pragma once

#include <string>

#include "core/brim_behaviour.h"
#include "host/math.h"
#include "host/object.h"

namespace host {
class Text3D;
}

namespace shardkeep {

// A short-lived number in the world (damage taken) that turns to face the camera drawing it,
// optionally fades out over its last second, and removes its object after LifeTime seconds.
class FloatingText : public BrimBehaviour {
 public:
  host::Ref<host::Text3D> textMesh;  // the text on the same object, found at creation
  float LifeTime = 1;
  bool FadeEnd = false;
  host::Color TextColor{1, 1, 1, 1};  // only red, green and blue are used
  float alpha = 1;
  float timeTemp = 0;  // when the text started

  void SetText(const std::string& text);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace shardkeep
