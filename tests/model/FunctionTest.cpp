// FunctionTest.cpp - building Function records from reported signatures.
#include "model/Function.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FunctionTest, DefaultHasLineZeroAndNoName) {
  Function f;
  EXPECT_EQ(f.lineNumber, 0);
  EXPECT_TRUE(f.name.empty());
  EXPECT_TRUE(f.parameters.empty());
  EXPECT_FALSE(f.isMethod || f.isConst || f.isStatic || f.returnsConst || f.returnsConstPointer ||
               f.returnsPointer);
}

TEST(FunctionTest, CopiesTheSignatureAndConvertsEachParameter) {
  FunctionSignatureData sig;
  sig.lineNumber = 14;
  sig.returnType = "Node";
  sig.name = "push";
  sig.returnTypeModifier = "*";
  sig.nameQualifiers = {"ns", "List"};
  sig.returnTypeQualifiers = {"ns"};
  sig.isConst = true;
  sig.isMethod = true;
  sig.returnsConstPointer = true;
  sig.returnsPointer = true;
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    DeclData p;
    p.typeName = "int";
    p.name = names[i];
    p.lineNumber = 20 + i;
    p.isPointer = i == 0;
    p.isReference = i == 1;
    p.isConst = i == 2;
    sig.parameters.push_back(p);
  }

  Function f(sig);
  EXPECT_EQ(f.lineNumber, 14);
  EXPECT_EQ(f.returnType, "Node");
  EXPECT_EQ(f.name, "push");
  EXPECT_EQ(f.returnTypeModifier, "*");
  EXPECT_EQ(f.nameQualifiers, (std::vector<std::string>{"ns", "List"}));
  EXPECT_EQ(f.returnTypeQualifiers, (std::vector<std::string>{"ns"}));
  EXPECT_TRUE(f.isConst);
  EXPECT_TRUE(f.isMethod);
  EXPECT_FALSE(f.isStatic);
  EXPECT_FALSE(f.returnsConst);
  EXPECT_TRUE(f.returnsConstPointer);
  EXPECT_TRUE(f.returnsPointer);

  ASSERT_EQ(f.parameters.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(f.parameters[i] == Variable(sig.parameters[i]));
    EXPECT_EQ(f.parameters[i].lineNumber, 20 + i);
  }
  EXPECT_TRUE(f.parameters[0].isPointer);
  EXPECT_TRUE(f.parameters[1].isReference);
  EXPECT_TRUE(f.parameters[2].isConst);
}

TEST(FunctionTest, SignatureClearKeepsTheLine) {
  FunctionSignatureData sig;
  sig.lineNumber = 8;
  sig.name = "f";
  sig.parameters.emplace_back();
  sig.returnsPointer = true;
  // The line is deliberately set to 8 first, because clear() resets the name, parameters and flags
  // but must leave lineNumber alone.
  sig.clear();
  EXPECT_EQ(sig.lineNumber, 8);
  EXPECT_TRUE(sig.name.empty());
  EXPECT_TRUE(sig.parameters.empty());
  EXPECT_FALSE(sig.returnsPointer);
}

}  // namespace
