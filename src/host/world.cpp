/*
 * Runs a world frame by frame and manages the life of its scenes, objects and behaviours. Frame
 * moves the clocks, then passes through fixed phases from input to end of frame, calling
 * behaviours, routines, tweens and systems in turn. Behaviours sit in behaviours_, with a parallel
 * byte in calls_ saying which hooks each one wants now; both change together. A destroyed
 * behaviour leaves an empty slot, so indices hold while a loop runs, and compaction closes the
 * gaps later. Destroy only queues its target for the end of the frame, while DestroyNow acts at
 * once.
 */
#include "host/world.h"

#include <algorithm>

#include "host/input.h"
#include "host/log.h"
#include "host/prefs.h"
#include "host/random.h"
#include "host/tween.h"

namespace host {

namespace {
// Tolerance in seconds for rounding in summed frame times: a clock within a millionth of its goal
// counts as having reached it.
constexpr double kClockSlack = 1e-6;
constexpr std::size_t kNotRegistered = static_cast<std::size_t>(-1);
}  // namespace

World::World(std::string firstSceneName)
    : routines_(std::make_unique<RoutineScheduler>(time_)),
      tweens_(std::make_unique<TweenSystem>()),
      input_(std::make_unique<Input>()),
      random_(std::make_unique<Random>()),
      prefs_(std::make_unique<Prefs>(Prefs::InMemory())) {
  // There is an active scene from the start, and UnloadScene refuses to remove the last one, so
  // CreateObject can rely on activeScene_.
  activeScene_ = &CreateScene(std::move(firstSceneName));
}

World::~World() {
  // Behaviours hear of their destruction while the world is still whole.
  for (auto& scene : scenes_) {
    for (SceneObject* root : scene->Roots()) DestroyTree(*root);
  }
  tweens_->Clear();
  scenes_.clear();
  systems_.clear();
}

void World::SetPrefs(std::unique_ptr<Prefs> prefs) {
  if (prefs) prefs_ = std::move(prefs);
}

// ---- the frame ----

template <class F>
void World::ForEachLive(F&& call, unsigned char hook) {
  // Behaviours added meanwhile wait for the next frame.
  const std::size_t count = behaviours_.size();
  // The hooks may add behaviours and so reallocate the arrays, which is why this goes by index.
  for (std::size_t i = 0; i < count; ++i) {
    // The byte is read just before the call, so a behaviour switched off earlier in this pass is
    // skipped. Emptied slots hold 0 and are never dereferenced.
    if (calls_[i] & hook) call(*behaviours_[i]);
  }
}

template <class F>
void World::ForEachSystem(F&& call) {
  // By index: a system may be added from inside another's call (first use of a facility).
  for (std::size_t i = 0; i < systems_.size(); ++i) call(*systems_[i].system);
}

void World::Frame(float realDelta) {
  if (realDelta < 0) realDelta = 0;
  time_.realDelta_ = realDelta;
  // At scale 0 game time stands still and no physics debt builds up, but the real clock and the
  // phases below run on.
  time_.delta_ = realDelta * time_.scale_;
  time_.now_ += time_.delta_;
  time_.realNow_ += realDelta;
  ++time_.frame_;

  phase_ = FramePhase::Input;
  input_->BeginFrame(realDelta);
  ForEachSystem([&](FrameSystem& system) { system.BeginFrame(*this); });

  phase_ = FramePhase::Physics;
  time_.physicsDebt_ += time_.delta_;
  int steps = 0;
  // Whole steps are paid off and the remainder is carried over: a debt of 2.5 steps runs two and
  // leaves half a step for the next frame.
  while (time_.physicsDebt_ + kClockSlack >= Time::kPhysicsStep &&
         steps < time_.maxPhysicsSteps_) {
    time_.physicsDebt_ -= Time::kPhysicsStep;
    time_.physicsNow_ += Time::kPhysicsStep;
    time_.inPhysics_ = true;
    ForEachLive([](Behaviour& b) { b.OnPhysicsStep(); }, kCallsPhysicsStep);
    ForEachSystem([&](FrameSystem& system) { system.PhysicsStep(*this, Time::kPhysicsStep); });
    time_.inPhysics_ = false;
    ++steps;
  }
  // A frame too long for the step cap drops the rest rather than spiralling.
  if (time_.physicsDebt_ >= Time::kPhysicsStep) time_.physicsDebt_ = 0;

  phase_ = FramePhase::FirstFrame;
  // Behaviours created by a first-frame call get theirs in this same pass.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    if (!(calls_[i] & kNeedsFirstFrame)) continue;
    Behaviour* behaviour = behaviours_[i];
    // Set before the call, so the pass cannot run it twice. RefreshCalls then swaps the
    // first-frame bit for the regular hooks, so OnFrame already follows in this frame, while
    // physics steps begin with the next one.
    behaviour->firstFrameDone_ = true;
    RefreshCalls(*behaviour);
    behaviour->OnFirstFrame();
  }

  phase_ = FramePhase::Update;
  ForEachLive([](Behaviour& b) { b.OnFrame(); }, kCallsFrame);

  phase_ = FramePhase::Advance;
  // Routines go before tweens, so a tween started by a routine resumed here is advanced in this
  // same frame.
  routines_->ResumeWaiting();
  tweens_->Advance(time_.delta_, realDelta);
  ForEachSystem([&](FrameSystem& system) { system.Advance(*this); });

  phase_ = FramePhase::AfterUpdate;
  ForEachLive([](Behaviour& b) { b.OnAfterFrame(); }, kCallsAfterFrame);

  phase_ = FramePhase::Draw;
  ForEachSystem([&](FrameSystem& system) { system.Draw(*this); });

  phase_ = FramePhase::EndOfFrame;
  routines_->ResumeEndOfFrame();
  // After Draw, so an object destroyed during the update is still there for this frame's drawing.
  RunPendingDestructions(false);
  ForEachSystem([&](FrameSystem& system) { system.EndFrame(*this); });
  // Compaction changes indices, so it waits until this frame's loops over behaviours_ are done.
  CompactBehaviours();
  phase_ = FramePhase::Idle;
}

void World::Frames(int count, float realDelta) {
  for (int i = 0; i < count; ++i) Frame(realDelta);
}

void World::RunFor(float seconds, float realDelta) {
  // Measured in real time, so a time scale of 0 does not hold it up. realDelta must be above 0 or
  // the clock never gets there. Whole frames may overshoot: 1 second in frames of 0.4 runs three,
  // 1.2 seconds.
  const double until = time_.realNow_ + seconds - kClockSlack;
  while (time_.realNow_ < until) Frame(realDelta);
}

void World::Quit() {
  if (quitting_) return;
  // Set first, so a Quit called from inside OnQuit returns at once. Every OnQuit in the loop runs
  // before the first object is destroyed.
  quitting_ = true;
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (!behaviour || !behaviour->created_ || behaviour->quitTold_) continue;
    behaviour->quitTold_ = true;
    behaviour->OnQuit();
  }
  for (auto& scene : scenes_) {
    for (SceneObject* root : scene->Roots()) DestroyTree(*root);
  }
  pendingDestroy_.clear();
  CompactBehaviours();
}

// ---- scenes and objects ----

Scene& World::CreateScene(std::string name) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(*this, std::move(name))));
  return *scenes_.back();
}

Scene* World::FindScene(std::string_view name) const {
  // Names need not be unique; the scene created first wins.
  for (const auto& scene : scenes_)
    if (scene->Name() == name) return scene.get();
  return nullptr;
}

std::vector<Scene*> World::Scenes() const {
  std::vector<Scene*> out;
  for (const auto& scene : scenes_) out.push_back(scene.get());
  return out;
}

bool World::UnloadScene(Scene& scene) {
  if (scenes_.size() <= 1) {
    Log::Error("the last scene '" + scene.Name() + "' cannot be unloaded");
    return false;
  }
  for (SceneObject* root : scene.Roots()) DestroyTree(*root);
  auto it = std::find_if(scenes_.begin(), scenes_.end(),
                         [&](const auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return false;
  std::unique_ptr<Scene> dying = std::move(*it);
  scenes_.erase(it);
  // The scene is already off the list but still owned by dying until the return, so the comparison
  // is valid and front() is a remaining scene.
  if (activeScene_ == dying.get()) activeScene_ = scenes_.front().get();
  return true;
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
  if (!parent) return activeScene_->CreateObject(std::move(name));
  SceneObject& owner = parent->Owner();
  owner.children_.push_back(
      std::unique_ptr<SceneObject>(new SceneObject(*owner.scene_, std::move(name))));
  SceneObject& child = *owner.children_.back();
  child.parent_ = &owner;
  // Under an inactive parent the child starts inactive, and Activate then holds back its
  // behaviours.
  child.activeInHierarchy_ = owner.activeInHierarchy_;
  return child;
}

void World::Destroy(SceneObject& object, float delay) {
  // The delay counts game time and stops with it. Queuing an object twice does no harm: once it is
  // gone, the Ref in the second entry is empty and the entry is dropped.
  pendingDestroy_.push_back({Ref<Object>(object), &object, nullptr, time_.now_ + delay});
}

void World::Destroy(Component& component, float delay) {
  pendingDestroy_.push_back({Ref<Object>(component), nullptr, &component, time_.now_ + delay});
}

void World::DestroyNow(SceneObject& object) { DestroyTree(object); }

void World::DestroyNow(Component& component) { DestroyComponentNow(component); }

void World::RunPendingDestructions(bool all) {
  // Destruction callbacks may schedule more; those due now go in this same pass.
  for (std::size_t i = 0; i < pendingDestroy_.size();) {
    // A copy, because destruction callbacks may append to the list and move its storage. The entry
    // is also erased before it is acted on, so it cannot run twice; i then already points at the
    // next one.
    PendingDestroy entry = pendingDestroy_[i];
    if (!entry.target) {
      pendingDestroy_.erase(pendingDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!all && entry.at > time_.now_ + kClockSlack) {
      ++i;
      continue;
    }
    pendingDestroy_.erase(pendingDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
    if (entry.object)
      DestroyTree(*entry.object);
    else
      DestroyComponentNow(*entry.component);
  }
}

// ---- lifecycle plumbing ----

void World::Register(Behaviour& behaviour) {
  behaviour.registryIndex_ = behaviours_.size();
  behaviours_.push_back(&behaviour);
  calls_.push_back(0);
  RefreshCalls(behaviour);
}

void World::Unregister(Behaviour& behaviour) {
  if (behaviour.registryIndex_ == kNotRegistered) return;
  // Emptied rather than erased: erasing would shift later behaviours under a running loop and make
  // their registryIndex_ wrong.
  behaviours_[behaviour.registryIndex_] = nullptr;
  calls_[behaviour.registryIndex_] = 0;
  behaviour.registryIndex_ = kNotRegistered;
  ++deadBehaviours_;
}

void World::RefreshCalls(const Behaviour& behaviour) {
  if (behaviour.registryIndex_ == kNotRegistered) return;
  unsigned char calls = 0;
  if (behaviour.live_) {
    // Until its first frame is done a live behaviour gets no other hook. After that it gets the
    // three regular ones, less those set in quietHooks_.
    calls = behaviour.firstFrameDone_
                ? static_cast<unsigned char>(~behaviour.quietHooks_ &
                                             (kCallsFrame | kCallsAfterFrame | kCallsPhysicsStep))
                : kNeedsFirstFrame;
  }
  calls_[behaviour.registryIndex_] = calls;
}

void World::Activate(Behaviour& behaviour) {
  if (batchDepth_ > 0) {
    pendingActivation_.emplace_back(behaviour);
    return;
  }
  SceneObject& object = behaviour.Owner();
  if (!object.activeInHierarchy_ || object.destroying_ || behaviour.destroying_) return;
  if (!behaviour.created_) {
    // Set before the call, so switching the object off and on inside OnCreated does not create it
    // a second time.
    behaviour.created_ = true;
    behaviour.OnCreated();
    if (!behaviour.IsAlive() || !object.activeInHierarchy_ || behaviour.destroying_) return;
  }
  if (behaviour.enabled_ && !behaviour.live_) {
    behaviour.live_ = true;
    RefreshCalls(behaviour);
    behaviour.OnEnabled();
  }
}

void World::Deactivate(Behaviour& behaviour) {
  if (behaviour.live_) {
    behaviour.live_ = false;
    RefreshCalls(behaviour);
    behaviour.OnDisabled();
  }
  // Outside the check and after OnDisabled, so it also stops routines that OnDisabled started or
  // that a behaviour not live still had.
  routines_->StopAllOf(&behaviour);
}

void World::ObjectActivated(SceneObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(object.components_[i].get())) {
      Activate(*behaviour);
      if (!object.activeInHierarchy_) return;  // a creation step turned it off again
    }
  }
}

void World::ObjectDeactivated(SceneObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(object.components_[i].get()))
      Deactivate(*behaviour);
  }
}

void World::CloseBatch() {
  if (--batchDepth_ > 0) return;
  std::vector<Ref<Behaviour>> pending;
  // Activation may open a new batch and queue more, so the loop works on its own list. Only the
  // outermost batch gets here.
  pending.swap(pendingActivation_);
  for (auto& ref : pending)
    if (Behaviour* behaviour = ref.Get()) Activate(*behaviour);
}

void World::DestroyTree(SceneObject& object) {
  if (object.destroying_) return;
  object.TellAncestorsOfLoss();
  auto markDestroying = [](auto& me, SceneObject& o) -> void {
    o.destroying_ = true;
    for (auto& child : o.children_) me(me, *child);
  };
  // The whole tree is marked before any callback runs: from here Activate refuses its behaviours,
  // and a nested destroy of any object in it returns early. All OnDisabled calls then come before
  // the first OnDestroyed, with every object still in memory.
  markDestroying(markDestroying, object);
  DisableTree(object);
  NotifyDestroyTree(object);
  MarkDeadTree(object);
  DetachAndFree(object);
}

void World::DisableTree(SceneObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i)
    if (auto* behaviour = dynamic_cast<Behaviour*>(object.components_[i].get()))
      Deactivate(*behaviour);
  for (std::size_t i = 0; i < object.children_.size(); ++i) DisableTree(*object.children_[i]);
}

void World::NotifyDestroyTree(SceneObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    auto* behaviour = dynamic_cast<Behaviour*>(object.components_[i].get());
    if (behaviour && behaviour->created_) behaviour->OnDestroyed();
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i)
    NotifyDestroyTree(*object.children_[i]);
}

void World::MarkDeadTree(SceneObject& object) {
  for (auto& component : object.components_) {
    component->destroying_ = true;
    if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
      // Stopped once more, since OnDestroyed may have started routines after Deactivate ended the
      // earlier ones.
      routines_->StopAllOf(behaviour);
      Unregister(*behaviour);
    }
    component->MarkDead();
  }
  object.MarkDead();
  for (auto& child : object.children_) MarkDeadTree(*child);
}

void World::DetachAndFree(SceneObject& object) {
  auto& siblings = object.Siblings();
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& p) { return p.get() == &object; });
  if (it == siblings.end()) return;
  // Taken out of the list first, so the destructors run on return, when the sibling list is whole
  // again.
  std::unique_ptr<SceneObject> dying = std::move(*it);
  siblings.erase(it);
}

void World::DestroyComponentNow(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
    Deactivate(*behaviour);
    if (behaviour->created_) behaviour->OnDestroyed();
    routines_->StopAllOf(behaviour);
    Unregister(*behaviour);
  }
  component.MarkDead();
  auto& list = component.Owner().components_;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) {
    std::unique_ptr<Component> dying = std::move(*it);
    list.erase(it);
  }
}

void World::CompactBehaviours() {
  // Compacts only with at least 64 empty slots that make up a quarter of the list: 100 of 400
  // qualifies, 100 of 500 does not.
  if (deadBehaviours_ < 64 || deadBehaviours_ * 4 < behaviours_.size()) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (!behaviour) continue;
    // Survivors keep their order, and out never passes i, so moving them in place overwrites
    // nothing still unread.
    behaviour->registryIndex_ = out;
    calls_[out] = calls_[i];
    behaviours_[out++] = behaviour;
  }
  behaviours_.resize(out);
  calls_.resize(out);
  deadBehaviours_ = 0;
}

}  // namespace host
