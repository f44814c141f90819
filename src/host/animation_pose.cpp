// Posing child transforms from a state's tracks.
#include <algorithm>
#include <cmath>

#include "host/animation.h"

namespace host {

namespace {

// Linear between keys, held beyond the first and last.
Vec3 Sample(const std::vector<PoseKey>& keys, float time) {
  // Needs at least one key. These two returns also ensure that the search below finds a key on
  // either side of the time.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const PoseKey& key) { return t < key.time; });
  const PoseKey& a = *(after - 1);
  const PoseKey& b = *after;
  // b is strictly later than the time and a is not, so the divisor is above 0. Keys 0 at time 0
  // and -90 at 0.4, sampled at 0.1, give weight 0.25 and -22.5.
  return glm::mix(a.value, b.value, (time - a.time) / (b.time - a.time));
}

}  // namespace

// Takes one path segment per turn and skips empty ones, so "Body//Sword" equals "Body/Sword". Null
// once a segment has no match.
Transform* Animator::FindPart(std::string_view path) const {
  Transform* part = &GetTransform();
  while (part && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty()) part = part->FindChild(name);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return part;
}

void Animator::ApplyPose(int stateIndex) {
  const AnimatorState& state = controller_->States()[static_cast<std::size_t>(stateIndex)];
  if (state.pose.empty()) return;
  if (trackParts_.size() != controller_->States().size())
    trackParts_.resize(controller_->States().size());
  StateParts& parts = trackParts_[static_cast<std::size_t>(stateIndex)];
  // Cached raw pointers are used only while this count stands still; after a change each slot is
  // filled again from its handle.
  const std::uint32_t losesBelow = Owner().LosesBelow();
  if (parts.tracks.empty()) {
    parts.tracks.resize(state.pose.size());
  } else if (parts.losesBelow != losesBelow) {
    for (TrackPart& track : parts.tracks) track.part = nullptr;  // look again, through the handles
  }
  parts.losesBelow = losesBelow;

  // With length 0.5, 1.25 seconds played samples a looping clip at 0.25 and holds any other at
  // 0.5.
  const double played = state.looping ? std::fmod(clipTime_, static_cast<double>(state.length))
                                      : std::min(clipTime_, static_cast<double>(state.length));
  const float time = static_cast<float>(played);
  for (std::size_t i = 0; i < state.pose.size(); ++i) {
    const PoseTrack& track = state.pose[i];
    TrackPart& slot = parts.tracks[i];
    if (!slot.part) {
      // The handle is tried first and the path search second. A slot still empty is skipped and
      // tried again on the next call.
      if (slot.rest >= 0) slot.part = restPoses_[static_cast<std::size_t>(slot.rest)].part.Get();
      if (!slot.part && (slot.rest = RestPoseOf(state, track)) >= 0)
        slot.part = restPoses_[static_cast<std::size_t>(slot.rest)].part.Get();
      if (!slot.part) continue;
    }
    Transform* part = slot.part;
    if (!track.position.empty()) part->SetLocalPosition(Sample(track.position, time));
    if (!track.rotation.empty()) {
      // Angles are blended before conversion, so keys from 0 to 360 make a full turn.
      const Vec3 euler = Sample(track.rotation, time);
      part->SetLocalRotation(EulerDegrees(euler.x, euler.y, euler.z));
    }
    if (!track.scale.empty()) part->SetLocalScale(Sample(track.scale, time));
  }
}

// Entries are shared by path across states, so a part already posed by one state is not recorded
// again in its moved pose by another.
int Animator::RestPoseOf(const AnimatorState& state, const PoseTrack& track) {
  auto rest = std::find_if(restPoses_.begin(), restPoses_.end(),
                           [&](const RestPose& r) { return r.path == track.path; });
  if (rest != restPoses_.end() && rest->part) return static_cast<int>(rest - restPoses_.begin());
  Transform* part = FindPart(track.path);
  if (!part) {
    TellOnce("part " + track.path, "state \"" + state.name + "\" poses \"" + track.path +
                                       "\", which is not below this object");
    return -1;
  }
  // The pose it had before the animator first moved it, to go back to.
  const RestPose pose{track.path, Ref<Transform>(part), part->LocalPosition(),
                      part->LocalRotation(), part->LocalScale()};
  // Overwritten in place when a new part stands at the path, because track slots hold indices into
  // this list.
  if (rest != restPoses_.end()) {
    *rest = pose;
    return static_cast<int>(rest - restPoses_.begin());
  }
  restPoses_.push_back(pose);
  return static_cast<int>(restPoses_.size()) - 1;
}

// Covers parts moved by any state so far, and keeps the entries for the next restore.
void Animator::RestorePoses() {
  for (const RestPose& rest : restPoses_) {
    Transform* part = rest.part.Get();
    if (!part) continue;
    part->SetLocalPosition(rest.position);
    part->SetLocalRotation(rest.rotation);
    part->SetLocalScale(rest.scale);
  }
}

}  // namespace host
