// EventArenaTest.cpp - the recording block of the parallel parse: strings written once
// and referred to afterwards must read back as the text they had when written.
//
// Reader layer tests; the arena is internal to the reader.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/EventArena.hpp"

namespace {

// Reads back every string of an arena written only with string and shared_string.
std::vector<std::string> read_all(const EventArena& arena, size_t count) {
  EventReader in(arena);
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) {
    const char* text = in.string();
    texts.push_back(text != nullptr ? text : "<null>");
  }
  EXPECT_TRUE(in.done());
  return texts;
}

TEST(EventArenaTest, RepeatedNamesAreWrittenOnceAndReadBackEachTime) {
  EventArena arena;
  const char* name = "argument_list";
  arena.shared_string(name);
  const size_t first = arena.size();
  arena.shared_string(name);
  arena.shared_string(name);
  EXPECT_EQ(arena.size(), first + 8);  // two references of four bytes
  EXPECT_EQ(read_all(arena, 3), std::vector<std::string>(3, "argument_list"));
}

// The address of a repeat is only a hint: a buffer that now holds another
// text (shorter, longer, or empty) must be written again.
TEST(EventArenaTest, ABufferThatChangedIsWrittenAgain) {
  const char* const rows[] = {"na", "name_of_it", "", "name", "other"};
  EventArena arena;
  char buffer[32];
  std::vector<std::string> expected;
  std::strcpy(buffer, "name");
  arena.shared_string(buffer);
  expected.push_back("name");
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    std::strcpy(buffer, row);
    arena.shared_string(buffer);
    arena.shared_string(buffer);
    expected.push_back(row);
    expected.push_back(row);
  }
  EXPECT_EQ(read_all(arena, expected.size()), expected);
}

TEST(EventArenaTest, NullLongAndClearedStringsReadBackAsWritten) {
  EventArena arena;
  const std::string long_text(300, 'x');
  arena.shared_string(nullptr);
  arena.shared_string(long_text.c_str());
  arena.shared_string(long_text.c_str());
  arena.string("plain");
  EXPECT_EQ(read_all(arena, 4),
            (std::vector<std::string>{"<null>", long_text, long_text, "plain"}));

  // After clear the block is reused from its start: nothing may refer to what was there.
  const char* name = "block";
  arena.clear();
  arena.shared_string(name);
  arena.clear();
  arena.string("expr!");
  arena.shared_string(name);
  EXPECT_EQ(read_all(arena, 2), (std::vector<std::string>{"expr!", "block"}));
}

}  // namespace
