#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/log.h"
#include "host/random.h"
#include "host/scene.h"

namespace shardkeep {

struct BrimArrayExtensions {
  // Shuffles in place (Fisher–Yates) with a fresh clock-seeded generator; returns `that`.
  template <class T>
  static std::vector<T>& RandomSelf(std::vector<T>& that) {
    host::Random random;
    return RandomSelf(that, random);
  }

  // The same with a given generator, for repeatable shuffles.
  template <class T>
  static std::vector<T>& RandomSelf(std::vector<T>& that, host::Random& random) {
    for (std::size_t k = that.size(); k >= 2; --k) {
      const auto j = static_cast<std::size_t>(random.Range(0, static_cast<int>(k)));
      using std::swap;
      swap(that[k - 1], that[j]);
    }
    return that;
  }

  // A shuffled copy; `that` stays as it was.
  template <class T>
  static std::vector<T> Random(const std::vector<T>& that) {
    std::vector<T> copy = that;
    RandomSelf(copy);
    return copy;
  }

  // A copy without the element at `index`. An index outside the array is the caller's mistake:
  // it is reported and the copy comes back whole.
  template <class T>
  static std::vector<T> RemoveAt(const std::vector<T>& that, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= that.size()) {
      host::Log::Error("RemoveAt: index " + std::to_string(index) + " is outside an array of " +
                       std::to_string(that.size()) + " elements");
      return that;
    }
    std::vector<T> out;
    out.reserve(that.size() - 1);
    for (std::size_t i = 0; i < that.size(); ++i)
      if (i != static_cast<std::size_t>(index)) out.push_back(that[i]);
    return out;
  }

  // The behaviours whose enabled flag is set, in order; null entries are dropped.
  template <class B>
  static std::vector<B*> RemoveDisable(const std::vector<B*>& that) {
    static_assert(std::is_base_of_v<host::Behaviour, B>, "RemoveDisable takes behaviours");
    std::vector<B*> out;
    for (B* behaviour : that)
      if (behaviour && behaviour->Enabled()) out.push_back(behaviour);
    return out;
  }
};

}  // namespace shardkeep
