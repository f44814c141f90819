#pragma once

#include <string>
#include <typeinfo>

namespace host {

// The type's name as written in code, namespaces included ("shardkeep::EnemyData"), for logs.
std::string TypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
  return TypeName(typeid(T));
}

}  // namespace host
