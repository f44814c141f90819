#pragma once

// Every state an enemy brain may list; including this registers them all.
#include "enemies/e_attack.h"
#include "enemies/e_death.h"
#include "enemies/e_idle.h"
#include "enemies/e_receive_damage.h"
#include "enemies/e_target.h"
