// ClassTest.cpp - the default Class record and copying it.
#include "model/Class.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassTest, DefaultAndCopy) {
  Class c;
  EXPECT_TRUE(c.name.empty());
  EXPECT_FALSE(c.isStruct);
  c.name = "A";
  c.isStruct = true;
  c.members.emplace_back();
  c.methods.emplace_back();
  Class copy = c;
  EXPECT_EQ(copy.name, "A");
  EXPECT_TRUE(copy.isStruct);
  EXPECT_EQ(copy.members.size(), 1u);
  EXPECT_EQ(copy.methods.size(), 1u);
}

}  // namespace
