/* alias_check_runtime.c - the alias assertions checked against a real run.
 *
 * Linked into every corpus program built for the run tests. MAYALIAS and
 * MUSTALIAS abort unless both arguments are the same address, NOALIAS aborts
 * if they are; their EXPECTEDFAIL_ forms are checked as the plain ones. A failure prints the
 * assertion as written with its file and line (through the macros of alias_check.h) and both
 * values, then aborts, so the run test fails on the first assertion the run contradicts.
 */
#ifndef ALIAS_CHECK_RUNTIME
#define ALIAS_CHECK_RUNTIME
#endif
#include "alias_check.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>

static const char* const kind_names[] = {"MAYALIAS", "NOALIAS", "MUSTALIAS"};

void alias_check_at(int kind, uintptr_t a, uintptr_t b, const char* text_a, const char* text_b,
                    const char* file, int line) {
  int same = a == b;
  int holds = kind == ALIAS_CHECK_NO ? !same : same;
  if (holds) return;
  fprintf(stderr, "%s:%d: %s(%s, %s) does not hold in this run: %#" PRIxPTR " %s %#" PRIxPTR "\n",
          file, line, kind_names[kind], text_a, text_b, a, same ? "==" : "!=", b);
  abort();
}

/* The plain entry points, for a program built without ALIAS_CHECK_RUNTIME. */
#undef MAYALIAS
#undef NOALIAS
#undef MUSTALIAS
#undef EXPECTEDFAIL_MAYALIAS
#undef EXPECTEDFAIL_NOALIAS

void MAYALIAS(const volatile void* a, const volatile void* b) {
  alias_check_at(ALIAS_CHECK_MAY, (uintptr_t)a, (uintptr_t)b, "a", "b", "?", 0);
}

void NOALIAS(const volatile void* a, const volatile void* b) {
  alias_check_at(ALIAS_CHECK_NO, (uintptr_t)a, (uintptr_t)b, "a", "b", "?", 0);
}

void MUSTALIAS(const volatile void* a, const volatile void* b) {
  alias_check_at(ALIAS_CHECK_MUST, (uintptr_t)a, (uintptr_t)b, "a", "b", "?", 0);
}

void EXPECTEDFAIL_MAYALIAS(const volatile void* a, const volatile void* b) {
  alias_check_at(ALIAS_CHECK_MAY, (uintptr_t)a, (uintptr_t)b, "a", "b", "?", 0);
}

void EXPECTEDFAIL_NOALIAS(const volatile void* a, const volatile void* b) {
  alias_check_at(ALIAS_CHECK_NO, (uintptr_t)a, (uintptr_t)b, "a", "b", "?", 0);
}
