/* alias_check.h - the alias assertions of the whole-program corpus.
 *
 * MAYALIAS(a, b), NOALIAS(a, b) and MUSTALIAS(a, b) take two pointer
 * expressions. `vantor -w --check` reads the calls in the source and checks
 * each against the points-to result; a real run of the program checks them
 * against the actual values (alias_check_runtime.c): MAYALIAS and MUSTALIAS
 * hold when both are the same address, NOALIAS when they differ.
 *
 * The run build defines ALIAS_CHECK_RUNTIME, which turns each call into one
 * that also carries the arguments as written and the file and line, so a
 * failing run names the assertion. The analysis sees the plain functions.
 * Function pointers are passed with a cast to `void *`.
 *
 * EXPECTEDFAIL_MAYALIAS and EXPECTEDFAIL_NOALIAS state the same truths as
 * MAYALIAS and NOALIAS, and the run checks them alike; they mark what the
 * analysis is known to get wrong, which `--check` reports as XFAIL (or XPASS
 * once the analysis gets it right) without counting it as a failure.
 */
#ifndef VANTOR_TESTS_WHOLEPROGRAM_ALIAS_CHECK_H
#define VANTOR_TESTS_WHOLEPROGRAM_ALIAS_CHECK_H

#ifdef __cplusplus
extern "C" {
#endif

void MAYALIAS(const volatile void* a, const volatile void* b);
void NOALIAS(const volatile void* a, const volatile void* b);
void MUSTALIAS(const volatile void* a, const volatile void* b);
void EXPECTEDFAIL_MAYALIAS(const volatile void* a, const volatile void* b);
void EXPECTEDFAIL_NOALIAS(const volatile void* a, const volatile void* b);

#ifdef ALIAS_CHECK_RUNTIME
/* The values travel as integers: a pointer to memory not yet written is a
 * fine argument here, and compilers warn about passing one as a pointer. */
#include <stdint.h>
void alias_check_at(int kind, uintptr_t a, uintptr_t b, const char* text_a, const char* text_b,
                    const char* file, int line);
#define ALIAS_CHECK_MAY 0
#define ALIAS_CHECK_NO 1
#define ALIAS_CHECK_MUST 2
#define ALIAS_CHECK_AT(kind, a, b)                                                                 \
  alias_check_at(kind, (uintptr_t)(const volatile void*)(a), (uintptr_t)(const volatile void*)(b), \
                 #a, #b, __FILE__, __LINE__)
#define MAYALIAS(a, b) ALIAS_CHECK_AT(ALIAS_CHECK_MAY, a, b)
#define NOALIAS(a, b) ALIAS_CHECK_AT(ALIAS_CHECK_NO, a, b)
#define MUSTALIAS(a, b) ALIAS_CHECK_AT(ALIAS_CHECK_MUST, a, b)
#define EXPECTEDFAIL_MAYALIAS(a, b) ALIAS_CHECK_AT(ALIAS_CHECK_MAY, a, b)
#define EXPECTEDFAIL_NOALIAS(a, b) ALIAS_CHECK_AT(ALIAS_CHECK_NO, a, b)
#endif

#ifdef __cplusplus
}
#endif

#endif
