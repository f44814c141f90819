#pragma once

#include "core/singleton.h"

namespace shardkeep {

// A shared behaviour in the home scene that runs routines which must outlive their owners'
// objects (cooldowns of pooled enemies, for instance).
class BrimUtils : public Singleton<BrimUtils> {};

}  // namespace shardkeep
