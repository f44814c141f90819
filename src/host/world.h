#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "host/math.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/time.h"

namespace host {

class TweenSystem;
class Input;
class Random;
class Prefs;
class World;

// An engine facility that takes part in the frame: physics, navigation, animation, drawing.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void BeginFrame(World&) {}                // after input: async operations report here
  virtual void PhysicsStep(World&, float /*step*/) {}  // after the behaviours' physics step
  virtual void Advance(World&) {}                   // after routines and tweens
  virtual void Draw(World&) {}                      // windowed runs only
  virtual void EndFrame(World&) {}                  // after end-of-frame routines
};

enum class FramePhase {
  Idle, Input, Physics, FirstFrame, Update, Advance, AfterUpdate, Draw, EndOfFrame
};

// One game world: its scenes, clocks, routines, tweens, input and random numbers. Frames run
// on a virtual clock: Frame(dt) advances it by dt of real time, so tests and headless runs
// step exactly the frames they choose.
class World {
 public:
  explicit World(std::string firstSceneName = "Main");
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- the frame ----
  void Frame(float realDelta);
  void Frames(int count, float realDelta);
  // Runs frames of realDelta until `seconds` of real time have passed.
  void RunFor(float seconds, float realDelta = 1.0f / 60.0f);
  FramePhase Phase() const { return phase_; }

  // Tells every behaviour that the application quits, then destroys every scene.
  void Quit();
  bool IsQuitting() const { return quitting_; }

  // ---- facilities ----
  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  RoutineScheduler& Routines() { return *routines_; }
  TweenSystem& Tweens() { return *tweens_; }
  Input& GetInput() { return *input_; }
  Random& GetRandom() { return *random_; }
  Prefs& GetPrefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<Prefs> prefs);
  // What the game layer shares within this world: its managers, the camera being drawn.
  host::Services& Services() { return services_; }
  const host::Services& Services() const { return services_; }

  Vec2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }

  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    systems_.push_back({std::type_index(typeid(T)), std::move(system)});
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& entry : systems_)
      if (entry.type == std::type_index(typeid(T))) return static_cast<T*>(entry.system.get());
    return nullptr;
  }

  // ---- scenes and objects ----
  Scene& ActiveScene() const { return *activeScene_; }
  void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
  Scene& CreateScene(std::string name);
  Scene* FindScene(std::string_view name) const;
  std::vector<Scene*> Scenes() const;
  // Destroys every object of the scene now. The last scene cannot be unloaded.
  bool UnloadScene(Scene& scene);

  // A new active root in the active scene, or a child of `parent`.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);

  // Destruction happens at the end of the frame (or once `delay` seconds of game time have
  // passed); until then the target still counts as alive.
  void Destroy(SceneObject& object, float delay = 0);
  void Destroy(Component& component, float delay = 0);
  // Destroys at once. Never call it from inside the target's own callbacks.
  void DestroyNow(SceneObject& object);
  void DestroyNow(Component& component);

  // Every component of type T in loaded scenes, in scene and hierarchy order.
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Scene* scene : Scenes())
      for (SceneObject* root : scene->Roots())
        for (T* found : root->GetAllInChildren<T>(includeInactive)) out.push_back(found);
    return out;
  }
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (Scene* scene : Scenes())
      for (SceneObject* root : scene->Roots())
        if (T* found = root->GetInChildren<T>(includeInactive)) return found;
    return nullptr;
  }

  // While a batch is open, creation and enable steps wait; they run, in the order the
  // behaviours were added, when the outermost batch closes. Builders of templates and scenes
  // use this so that every component of a new tree exists before any creation step runs.
  class Batch {
   public:
    explicit Batch(World& world) : world_(world) { ++world_.batchDepth_; }
    ~Batch() { world_.CloseBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    World& world_;
  };

  std::size_t BehaviourCount() const { return behaviours_.size() - deadBehaviours_; }

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend class Transform;
  friend class Scene;

  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<FrameSystem> system;
  };
  struct PendingDestroy {
    Ref<Object> target;
    SceneObject* object;
    Component* component;
    double at;
  };

  // Lifecycle plumbing used by scene objects and behaviours.
  void Register(Behaviour& behaviour);
  void Activate(Behaviour& behaviour);
  void Deactivate(Behaviour& behaviour);
  void ObjectActivated(SceneObject& object);
  void ObjectDeactivated(SceneObject& object);
  void CloseBatch();

  void DestroyTree(SceneObject& object);
  void DisableTree(SceneObject& object);
  void NotifyDestroyTree(SceneObject& object);
  void MarkDeadTree(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void DetachAndFree(SceneObject& object);
  void RunPendingDestructions(bool all);
  void CompactBehaviours();
  void Unregister(Behaviour& behaviour);
  // Brings the behaviour's entry of calls_ up to date after its state changed.
  void RefreshCalls(const Behaviour& behaviour);

  // Bits of calls_: the per-frame hooks a behaviour gets now (live, first frame done, hook not
  // found empty), or that it waits for its first frame.
  static constexpr unsigned char kCallsFrame = 1, kCallsAfterFrame = 2, kCallsPhysicsStep = 4,
                                 kNeedsFirstFrame = 8;
  template <class F>
  void ForEachLive(F&& call, unsigned char hook);  // in creation order
  template <class F>
  void ForEachSystem(F&& call);

  // First, so that it outlives everything whose destruction may still read it.
  host::Services services_;
  Time time_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Prefs> prefs_;
  std::vector<SystemEntry> systems_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;

  std::vector<Behaviour*> behaviours_;  // creation order; null where destroyed
  // Side by side with behaviours_, so the frame's passes skip most of them without a visit.
  std::vector<unsigned char> calls_;
  std::size_t deadBehaviours_ = 0;
  std::vector<Ref<Behaviour>> pendingActivation_;
  std::vector<PendingDestroy> pendingDestroy_;
  int batchDepth_ = 0;
  FramePhase phase_ = FramePhase::Idle;
  bool quitting_ = false;
  Vec2 screenSize_{1248, 2688};
};

}  // namespace host
