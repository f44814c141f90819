#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/assets.h"
#include "host/json.h"

namespace testing_support {

// Expects `load` to be refused with an error that names `file` of `assets` and `field`.
inline void ExpectRefused(const host::Assets& assets, const std::function<void()>& load,
                          const std::string& file, const std::string& field) {
  try {
    load();
    ADD_FAILURE() << "loaded";
  } catch (const host::AssetError& error) {
    EXPECT_EQ(error.File(), assets.DisplayName(file)) << error.what();
    EXPECT_EQ(error.Field(), field) << error.what();
  }
}

}  // namespace testing_support
