// DriverFlagsTest.cpp - which compiler flags the front end keeps for clang and which it drops.
//
// Build commands written for gcc (the kernel's among them) mix flags clang
// knows, flags it does not know and flags it refuses for the target; the
// table gives command lines and what must be kept and dropped, in order.
#include "frontend/DriverFlags.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace VantorFrontend {
namespace {

using Flags = std::vector<std::string>;

TEST(DriverFlagsTest, DropsWhatTheDriverRejectsAndKeepsTheRest) {
  struct Case {
    const char* label;
    Flags flags;
    Flags kept;
    Flags dropped;
  };
  const Case cases[] = {
      {"nothing to drop",
       {"-I", "inc", "-DX=1", "-std=gnu11", "-O2"},
       {"-I", "inc", "-DX=1", "-std=gnu11", "-O2"},
       {}},
      {"flags only gcc knows",
       {"-fconserve-stack", "-DA", "-fno-allow-store-data-races", "-mindirect-branch=thunk-extern"},
       {"-DA"},
       {"-fconserve-stack", "-fno-allow-store-data-races", "-mindirect-branch=thunk-extern"}},
      {"a flag clang knows but not for x86",
       {"--target=x86_64-linux-gnu", "-mrecord-mcount", "-mno-red-zone"},
       {"--target=x86_64-linux-gnu", "-mno-red-zone"},
       {"-mrecord-mcount"}},
      {"separate values are not taken for flags",
       {"-include", "-fconserve-stack.h", "-isystem", "-mrecord-mcount", "-o", "x.o"},
       {"-include", "-fconserve-stack.h", "-isystem", "-mrecord-mcount", "-o", "x.o"},
       {}},
      {"warning options naming no warning clang has",
       {"-Wno-maybe-uninitialized", "-Wall", "-Wlogical-op", "-Wno-error=bogus", "-Werror=unused",
        "-Werror", "-Wno-fatal-errors", "-Weverything", "-Wformat=2", "-Wl,--as-needed", "-Wp,-DX"},
       {"-Wall", "-Werror=unused", "-Werror", "-Wno-fatal-errors", "-Weverything", "-Wformat=2",
        "-Wl,--as-needed", "-Wp,-DX"},
       {"-Wno-maybe-uninitialized", "-Wlogical-op", "-Wno-error=bogus"}},
      {"the same flag twice is dropped twice",
       {"-fconserve-stack", "-DB", "-fconserve-stack"},
       {"-DB"},
       {"-fconserve-stack", "-fconserve-stack"}},
      {"no flags", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CheckedFlags checked = CheckDriverFlags(c.flags, "c");
    EXPECT_EQ(checked.kept, c.kept);
    EXPECT_EQ(checked.dropped, c.dropped);
  }
}

}  // namespace
}  // namespace VantorFrontend
