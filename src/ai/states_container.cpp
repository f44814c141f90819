#include "ai/states_container.h"

namespace shardkeep {

StatesContainer StatesContainer::FromJson(const host::FieldReader& in) {
  // Required: a misspelt field name would otherwise give a brain with no states at all.
  return StatesContainer{in.Get<std::vector<std::string>>("states")};
}

}  // namespace shardkeep
