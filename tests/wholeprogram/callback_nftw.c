/* callback_nftw.c - nftw calls the function for every file it walks, with
 * a path, a stat buffer and an FTW record of the library's own. */
#define _XOPEN_SOURCE 700
#include <ftw.h>
#include <stddef.h>

#include "alias_check.h"

int count;
int* counter = &count;
const char* first_path;

static int each(const char* path, const struct stat* status, int kind, struct FTW* where) {
  (void)status;
  (void)kind;
  (void)where;
  if (first_path == NULL) first_path = path;
  *counter += 1;
  return 1; /* one entry is enough */
}

int main(void) {
  if (nftw(".", each, 4, FTW_PHYS) < 0) return 1;
  MAYALIAS(counter, &count);
  if (first_path == NULL) return 1;
  NOALIAS(first_path, &count);
  return 0;
}
