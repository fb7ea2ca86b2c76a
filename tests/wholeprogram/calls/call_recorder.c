/* call_recorder.c - records the calls a program really makes, for the soundness test of
 * the call graph.
 *
 * Linked, uninstrumented, into a program whose own files are built with
 * -finstrument-functions: the compiler then calls __cyg_profile_func_enter and
 * __cyg_profile_func_exit around every function of those files. Each thread keeps the stack
 * of the functions it has entered; every distinct (caller, callee) pair, the caller being
 * the function on top of the stack, is appended to the file VANTOR_CALLS_FILE names the
 * first time it happens, with the call site. Nothing is recorded without the variable.
 *
 * The file is written as the run goes (one write per new pair, O_APPEND), so a run that
 * aborts or calls _exit loses nothing, and several runs of one program may share a file.
 * Its lines:
 *
 *   anchor ADDRESS                  the run-time address of vantor_calls_anchor
 *   call CALLER CALLEE SITE IN NAME NAME
 *
 * ADDRESS, CALLER, CALLEE and SITE are hexadecimal run-time addresses (CALLER 0: the
 * function was entered with an empty stack, as main is). IN is 1 when the call site lies in
 * the program itself and 0 when the callee was called from a library (a callback from
 * qsort). The NAMEs are what dladdr finds for caller and callee, "-" when it finds nothing
 * (static functions, which only the program's own symbol table names). A reader turns an
 * address into a file address by subtracting the anchor's run-time address and adding its
 * address in the symbol table, which holds for position-dependent and position-independent
 * programs alike.
 *
 * The stack survives exceptions and longjmp: an entry remembers the frame of the hook that
 * pushed it, and any entry whose frame is not above the current one belongs to a frame that
 * was unwound and is dropped before the caller is read.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <inttypes.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define NO_INSTRUMENT __attribute__((no_instrument_function))

void __cyg_profile_func_enter(void* callee, void* site) NO_INSTRUMENT;
void __cyg_profile_func_exit(void* callee, void* site) NO_INSTRUMENT;
void vantor_calls_anchor(void) NO_INSTRUMENT;

void vantor_calls_anchor(void) {}

enum { kStackDepth = 4096, kPairSlots = 1 << 16 };

struct Frame {
  void* function;
  uintptr_t marker; /* the hook's frame address when the entry was pushed */
};

/* Deeper than kStackDepth the entries are counted, not kept: the callers of those calls
 * are unknown and their pairs are not recorded. */
static _Thread_local struct Frame stack[kStackDepth];
static _Thread_local size_t depth;

struct Pair {
  void* caller;
  void* callee;
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static struct Pair pairs[kPairSlots];
static size_t pair_count;
static int out_fd = -2; /* -2: not opened yet, -1: no file */
static void* main_base;

static NO_INSTRUMENT void write_all(const char* text, size_t length) {
  while (length > 0) {
    ssize_t written = write(out_fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= (size_t)written;
  }
}

/* Opens the output once; called with the lock held. */
static NO_INSTRUMENT void open_output(void) {
  const char* path = getenv("VANTOR_CALLS_FILE");
  out_fd = -1;
  if (path == NULL || path[0] == '\0') return;
  out_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out_fd < 0) {
    fprintf(stderr, "call_recorder: cannot open %s for writing\n", path);
    return;
  }
  Dl_info info;
  if (dladdr((void*)&vantor_calls_anchor, &info) != 0) main_base = info.dli_fbase;
  char line[64];
  int length =
      snprintf(line, sizeof line, "anchor %" PRIxPTR "\n", (uintptr_t)&vantor_calls_anchor);
  write_all(line, (size_t)length);
}

static NO_INSTRUMENT const char* name_of(void* function) {
  Dl_info info;
  if (function == NULL || dladdr(function, &info) == 0 || info.dli_sname == NULL ||
      info.dli_saddr != function)
    return "-";
  return info.dli_sname;
}

/* Whether the pair is new; adds it. Called with the lock held. When the table is full every
 * pair counts as new: the file then holds repeats, which its reader merges. */
static NO_INSTRUMENT int add_pair(void* caller, void* callee) {
  if (pair_count >= kPairSlots / 2) return 1;
  uintptr_t hash = ((uintptr_t)caller * 31u) ^ ((uintptr_t)callee >> 4);
  size_t slot = (size_t)(hash * 2654435761u) & (kPairSlots - 1);
  while (pairs[slot].callee != NULL) {
    if (pairs[slot].caller == caller && pairs[slot].callee == callee) return 0;
    slot = (slot + 1) & (kPairSlots - 1);
  }
  pairs[slot].caller = caller;
  pairs[slot].callee = callee;
  ++pair_count;
  return 1;
}

static NO_INSTRUMENT void record(void* caller, void* callee, void* site) {
  pthread_mutex_lock(&lock);
  if (out_fd == -2) open_output();
  if (out_fd >= 0 && add_pair(caller, callee)) {
    Dl_info info;
    int inside = dladdr(site, &info) != 0 && info.dli_fbase == main_base;
    char line[1024];
    int length =
        snprintf(line, sizeof line, "call %" PRIxPTR " %" PRIxPTR " %" PRIxPTR " %d %s %s\n",
                 (uintptr_t)caller, (uintptr_t)callee, (uintptr_t)site, inside, name_of(caller),
                 name_of(callee));
    if (length > 0) write_all(line, length < (int)sizeof line ? (size_t)length : sizeof line - 1);
  }
  pthread_mutex_unlock(&lock);
}

/* Drops the entries of frames at or below `marker`: they were left by an unwind. */
static NO_INSTRUMENT void drop_unwound(uintptr_t marker) {
  if (depth > kStackDepth) return;
  while (depth > 0 && stack[depth - 1].marker <= marker) --depth;
}

void __cyg_profile_func_enter(void* callee, void* site) {
  const uintptr_t marker = (uintptr_t)__builtin_frame_address(0);
  drop_unwound(marker);
  void* caller = depth > 0 && depth <= kStackDepth ? stack[depth - 1].function : NULL;
  if (depth <= kStackDepth) record(caller, callee, site);
  if (depth < kStackDepth) {
    stack[depth].function = callee;
    stack[depth].marker = marker;
  }
  ++depth;
}

void __cyg_profile_func_exit(void* callee, void* site) {
  (void)site;
  const uintptr_t marker = (uintptr_t)__builtin_frame_address(0);
  if (depth > kStackDepth) {
    --depth;
    return;
  }
  /* Entries strictly below this frame were unwound; this function's own entry may sit at
   * the same marker or, after an alloca, above it. */
  while (depth > 0 && stack[depth - 1].marker < marker) --depth;
  if (depth > 0 && stack[depth - 1].function == callee) --depth;
}
