#pragma once

#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "host/small_blocks.h"

namespace host {

namespace detail {

// Shared by an engine object and every handle to it; outlives the object while handles exist.
struct Life {
  int refs = 1;
  bool alive = true;
  static void* operator new(std::size_t size) { return small_blocks::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    small_blocks::Free(block, size);
  }
};

// GCC 12 at -O2 reports a use after free here when a handle is copied over another handle to
// the same object; the count never reaches 0 on that path (the sanitizer builds check it).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
inline void Retain(Life* life) {
  if (life) ++life->refs;
}
inline void Release(Life* life) {
  if (life && --life->refs == 0) delete life;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

}  // namespace detail

// Base of everything the engine owns and others may point at: scene objects, components,
// scenes. Others hold a Ref<T>, never an owning pointer.
class Object {
 public:
  Object() : life_(new detail::Life), id_(nextId_++) {}
  virtual ~Object() {
    life_->alive = false;
    detail::Release(life_);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects are made and destroyed all through play (shots, hit effects, floating numbers):
  // their memory is recycled rather than asked of the heap each time.
  static void* operator new(std::size_t size) { return small_blocks::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    small_blocks::Free(block, size);
  }

  // False once destruction has begun; handles read as empty from then on.
  bool IsAlive() const { return life_->alive; }
  std::uint64_t Id() const { return id_; }

  detail::Life* LifeBlock() const { return life_; }

 protected:
  friend class World;
  void MarkDead() { life_->alive = false; }

 private:
  detail::Life* life_;
  std::uint64_t id_;
  static inline std::uint64_t nextId_ = 1;
};

inline detail::Life* LifeOf(const Object& object) { return object.LifeBlock(); }

// Weak handle to an engine object. A destroyed target compares equal to nothing.
// Works for any T with a LifeOf(const T&) overload.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Bind(target); }
  Ref(T& target) { Bind(&target); }
  Ref(const Ref& other) : life_(other.life_), ptr_(other.ptr_) { detail::Retain(life_); }
  Ref(Ref&& other) noexcept : life_(std::exchange(other.life_, nullptr)), ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {
    detail::Retain(life_);
  }
  ~Ref() { detail::Release(life_); }

  Ref& operator=(Ref other) noexcept {
    std::swap(life_, other.life_);
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  template <class U>
  friend class Ref;

  void Bind(T* target) {
    if (!target) return;
    life_ = LifeOf(*target);
    ptr_ = target;
    detail::Retain(life_);
  }

  detail::Life* life_ = nullptr;
  T* ptr_ = nullptr;
};

// Presence test in the engine's sense: empty and destroyed are both "nothing".
template <class T>
bool Alive(const Ref<T>& ref) {
  return ref.Get() != nullptr;
}
template <class T>
bool Alive(const T* object) {
  return object && LifeOf(*object)->alive;
}

}  // namespace host
