// TesselEntitiesTest.cpp - the character references the writer and the readers share.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TesselEntities.hpp"

namespace {

using tessel_entities::AppendReference;
using tessel_entities::EntityFor;

TEST(TesselEntitiesTest, ReferencesDecodeToTheirCharacters) {
  const struct {
    const char* name;
    // Expected UTF-8 output: #233 is U+00E9, which takes the two bytes C3 A9.
    std::string bytes;
  } cases[] = {
      {"amp", "&"},
      {"lt", "<"},
      {"gt", ">"},
      {"quot", "\""},
      {"apos", "'"},
      {"#38", "&"},
      {"#x26", "&"},
      {"#233", "\xC3\xA9"},
      {"#x20AC", "\xE2\x82\xAC"},
      {"#x1F600", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    // The leading bracket proves that decoding appends to the string instead of replacing it.
    std::string out = "[";
    EXPECT_TRUE(AppendReference(c.name, out)) << c.name;
    EXPECT_EQ(out, "[" + c.bytes) << c.name;
  }
}

TEST(TesselEntitiesTest, UnknownNamesAppendNothing) {
  // Names are case-sensitive, and a bare # has no digits to decode.
  for (const char* name : {"nbsp", "", "#", "AMP"}) {
    std::string out = "kept";
    EXPECT_FALSE(AppendReference(name, out)) << name;
    EXPECT_EQ(out, "kept") << name;
  }
}

TEST(TesselEntitiesTest, WhatTheWriterEscapesReadsBack) {
  for (char c : std::string("&<>")) {
    // EntityFor returns null for characters it does not escape, and a std::string must not be
    // built from null, so loop only over escaped ones.
    const std::string entity = EntityFor(c);
    std::string out;
    // Drops the leading ampersand and closing semicolon: "&amp;" has 5 characters, so substr(1, 3)
    // gives "amp".
    ASSERT_TRUE(AppendReference(entity.substr(1, entity.size() - 2), out)) << entity;
    EXPECT_EQ(out, std::string(1, c));
  }
  // Both quotes stay unescaped here, although their references decode.
  for (char c : std::string("\"'a;#")) EXPECT_EQ(EntityFor(c), nullptr) << c;
}

}  // namespace
