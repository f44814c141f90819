#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ai/state_registry.h"
#include "ai/states_container.h"
#include "content/kind_checks.h"
#include "host/assets.h"
#include "host/json.h"

namespace shardkeep::content {

// A brain's state list that could not work is refused at load, once, rather than logged by
// every brain that is built from it or silently ignored at the first change of state.
// `in` is the kind file whose field "states" names the list file `path`; `unit` names the kind
// of unit in messages ("enemy", "tower"); `needed` are the states the unit's code changes to.
//   - a needed state missing: blamed on the kind's field ("states/tower.json does not list TIdle")
//   - a name that is no state of `Unit`, or one listed twice: blamed on that entry of the list
//     file ("states[2]"), since a second instance would replace the first
template <class Unit>
void CheckStateList(host::Assets& assets, const std::string& path, const StatesContainer& list,
                    std::string_view unit, std::initializer_list<const char*> needed,
                    const host::FieldReader& in) {
  for (const char* state : needed) {
    bool listed = false;
    for (const std::string& name : list.states) listed = listed || name == state;
    if (!listed) in.Fail("states", path + " does not list " + state);
  }
  const KindFile file(assets, path);
  for (std::size_t i = 0; i < list.states.size(); ++i) {
    const std::string& name = list.states[i];
    const std::string entry = "states[" + std::to_string(i) + "]";
    if (!StateRegistry<Unit>::Find(name))
      file.Fail(entry, "\"" + name + "\" is no " + std::string(unit) + " state");
    for (std::size_t j = 0; j < i; ++j) {
      if (list.states[j] == name)
        file.Fail(entry, "\"" + name + "\" is listed twice (first as states[" +
                             std::to_string(j) + "]): a brain keeps one state of each name");
    }
  }
}

}  // namespace shardkeep::content
