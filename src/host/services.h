#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "host/object.h"

namespace host {

// A world's table of shared services, one slot per type (and tag, where one type fills more
// than one slot). A slot holds either a weak handle to an engine object that filled it, such as
// a manager behaviour, or a facility the world owns, made on first use and gone with the world.
// Two worlds in one process never see each other's services.
class Services {
 public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The object in the slot; null while empty and once the object is destroyed.
  template <class T, class Tag = T>
  T* Get() const {
    const std::size_t key = KeyOf<T, Tag>();
    return key < slots_.size() && slots_[key].handle ? static_cast<T*>(slots_[key].object)
                                                     : nullptr;
  }
  // Fills the slot with `object`; null empties it.
  template <class T, class Tag = T>
  void Set(T* object) {
    Slot& slot = SlotAt(KeyOf<T, Tag>());
    slot.handle = Ref<Object>(object);
    slot.object = object;
  }
  // Empties the slot if it holds `object`.
  template <class T, class Tag = T>
  void Clear(const T& object) {
    if (Get<T, Tag>() == &object) Set<T, Tag>(nullptr);
  }

  // The facility of type T that this world owns, made on first use.
  template <class T>
  T& Owned() {
    Slot& slot = SlotAt(KeyOf<T, T>());
    if (!slot.owned) slot.owned = std::make_shared<T>();
    return *static_cast<T*>(slot.owned.get());
  }

 private:
  // The typed pointer sits beside the handle, so that readers need only T's name, not its
  // definition.
  struct Slot {
    Ref<Object> handle;
    void* object = nullptr;
    std::shared_ptr<void> owned;
  };

  // Keys are numbers handed out once per slot kind for the whole program; the slots
  // themselves are per world.
  template <class T, class Tag>
  static std::size_t KeyOf() {
    static const std::size_t key = nextKey_.fetch_add(1);
    return key;
  }
  Slot& SlotAt(std::size_t key) {
    if (key >= slots_.size()) slots_.resize(key + 1);
    return slots_[key];
  }

  static inline std::atomic<std::size_t> nextKey_{0};
  std::vector<Slot> slots_;
};

}  // namespace host
