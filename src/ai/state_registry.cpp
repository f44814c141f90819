/*
 * Logs a refused state name outside the registry template, so its header needs no logging include.
 */
#include "ai/state_registry.h"

#include <string>

#include "host/log.h"

namespace shardkeep::state_registry_detail {

void ReportClash(std::string_view name) {
  host::Log::Error("state name \"" + std::string(name) +
                   "\" is already taken by another class; the second one is not registered");
}

}  // namespace shardkeep::state_registry_detail
