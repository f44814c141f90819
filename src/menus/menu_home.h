#pragma once

#include "menus/amenu.h"

namespace shardkeep {

// The home screen.
class MenuHome : public AMenu {};

}  // namespace shardkeep
