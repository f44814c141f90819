#pragma once

// Every state a tower brain may list; including this registers them all.
#include "towers/t_attack.h"
#include "towers/t_death.h"
#include "towers/t_idle.h"
#include "towers/t_targeting.h"
