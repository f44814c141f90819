#pragma once

#include "core/brim_behaviour.h"

namespace shardkeep {

// Resources and the scene handler; the registry's RESOURCESMANAGER.
class ResourcesManager : public BrimBehaviour {};

}  // namespace shardkeep
