// varsel_controller_allocation_test.cpp - the reader's own allocations failing one after the other.
//
// This program is linked with malloc and calloc wrapped (-Wl,--wrap), so the
// reader's copies of the root and the meta tags can be made to fail at the
// Nth allocation. Each failure must print "ERROR allocating memory", fail the
// parse with an error, deliver nothing more and leak nothing. libxml2 and
// the C++ runtime are shared libraries and keep the real allocator. Reader
// layer tests.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>

#include "tests/support/CallbackRecorder.hpp"

namespace {
int countdown = 0;  // 0: never fail; n: the nth allocation from now fails
int failures = 0;

bool fail_now() {
  if (countdown == 0 || --countdown != 0) return false;
  ++failures;
  return true;
}
}  // namespace

extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void* __wrap_malloc(size_t size) { return fail_now() ? nullptr : __real_malloc(size); }
extern "C" void* __wrap_calloc(size_t count, size_t size) {
  return fail_now() ? nullptr : __real_calloc(count, size);
}

namespace {

using namespace reader_test;

TEST(AllocationFailureTest, EveryFailedCopyStopsTheParseCleanly) {
  const std::string document =
      "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" revision=\"1.0\">"
      "<macro-list token=\"A\" type=\"macro\"/><macro-list token=\"B\"/>"
      "<unit filename=\"a.c\"><name>x</name></unit></unit>";
  const char* const full_trace =
      "sd sr:unit[revision=1.0] mt:macro-list[token=A,type=macro] mt:macro-list[token=B] cr'' "
      "su:unit[filename=a.c] se:name cu'x' ee:name eu:unit er:unit ed";
  int step = 1;
  for (; step < 200; ++step) {
    SCOPED_TRACE("allocation " + std::to_string(step));
    varsel_context* context =
        varsel_create_context_memory(document.data(), document.size(), nullptr);
    ASSERT_NE(context, nullptr);
    Recorder recorder;
    varsel_callbacks table = Recorder::callbacks();
    context->data = &recorder;
    context->error_callback = record_error;
    last_error() = ErrorRecord();
    failures = 0;
    testing::internal::CaptureStderr();
    countdown = step;
    int status = varsel_parse_handler(context, &table);
    countdown = 0;
    std::string printed = testing::internal::GetCapturedStderr();
    varsel_free_context(context);
    if (failures == 0) {
      // Past the last allocation: the parse ran through.
      EXPECT_EQ(status, 0);
      EXPECT_EQ(recorder.trace, full_trace);
      break;
    }
    EXPECT_EQ(printed, "ERROR allocating memory");
    EXPECT_NE(status, 0);
    EXPECT_EQ(last_error().calls, 1);
    EXPECT_EQ(last_error().message, "out of memory");
    EXPECT_EQ(last_error().code, XML_ERR_NO_MEMORY);
    // Whatever was delivered is a beginning of the full trace.
    EXPECT_EQ(std::string(full_trace).compare(0, recorder.trace.size(), recorder.trace), 0)
        << recorder.trace;
  }
  // The copies of the root and of two meta tags allocate more than once.
  EXPECT_GT(step, 5);
  EXPECT_LT(step, 200);
}

}  // namespace
