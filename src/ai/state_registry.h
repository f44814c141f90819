#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "ai/a_state.h"

namespace shardkeep {

namespace state_registry_detail {
void ReportClash(std::string_view name);
}

// The state classes of one unit type, by name, so that a brain's states container can list them.
// The names are the class names ("ETarget", "TIdle"). Register a state class right after its
// definition, in its header:
//   SHARDKEEP_REGISTER_STATE(Enemy, ETarget);
// Keeping the registration in the header ties it to every file that uses the class, so the
// linker cannot drop it along with an otherwise unreferenced object file.
template <class T>
class StateRegistry {
 public:
  using Factory = std::unique_ptr<AState<T>> (*)();

  struct Entry {
    std::type_index type;
    Factory create;
  };

  // A name already taken by another class is refused (logged) and keeps its first class.
  template <class S>
  static bool Register(std::string name) {
    static_assert(std::is_base_of_v<AState<T>, S>, "a state of this unit type is needed");
    static_assert(std::is_default_constructible_v<S>, "brains create states with no arguments");
    const std::type_index type(typeid(S));
    auto& table = Table();
    if (auto it = table.find(name); it != table.end()) {
      if (it->second.type == type) return true;
      state_registry_detail::ReportClash(name);
      return false;
    }
    table.emplace(std::move(name), Entry{type, &Create<S>});
    return true;
  }

  static const Entry* Find(std::string_view name) {
    const auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
  }

  // The registered name of a class, for messages; the compiler's name if it has none.
  static std::string NameOf(std::type_index type) {
    for (const auto& [name, entry] : Table())
      if (entry.type == type) return name;
    return type.name();
  }

 private:
  template <class S>
  static std::unique_ptr<AState<T>> Create() {
    return std::make_unique<S>();
  }

  // Built on first use: registrations run during static initialisation, in any order.
  static std::map<std::string, Entry, std::less<>>& Table() {
    static std::map<std::string, Entry, std::less<>> table;
    return table;
  }
};

}  // namespace shardkeep

// Registers `Class` (a state of `Unit`) under its own name. Use the bare class name, inside the
// class's namespace.
#define SHARDKEEP_REGISTER_STATE(Unit, Class)     \
  inline const bool registered_state_##Class##_ = \
      ::shardkeep::StateRegistry<Unit>::Register<Class>(#Class)
