/*
 * Checks that TypeName gives readable C++ names for types in an anonymous namespace, nested types,
 * built-ins and, through a typeid, a template with its defaulted arguments spelled out.
 */
#include "host/type_name.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace host {
namespace {

struct Keep {
  struct Inner {};
};

TEST(TypeNameTest, NamesTypesAsWrittenInCode) {
  EXPECT_EQ(TypeName<Keep>(), "host::(anonymous namespace)::Keep");
  EXPECT_EQ(TypeName<Keep::Inner>(), "host::(anonymous namespace)::Keep::Inner");
  EXPECT_EQ(TypeName<int>(), "int");
  EXPECT_EQ(TypeName(typeid(std::map<int, float>)),
            "std::map<int, float, std::less<int>, std::allocator<std::pair<int const, float> > >");
}

}  // namespace
}  // namespace host
