/* struct_by_value.c - structs passed and returned by value carry their fields:
 * a constructor function returning a struct, a parameter copied in, a field
 * of a returned struct read straight away. Every call passes the same text, so
 * nothing merges what a run keeps apart. */
#include "alias_check.h"

struct span {
  char* begin;
  char* end;
};

static char text[16] = "by value";
static char other[4] = "no";

static struct span make(char* b, char* e) {
  struct span s;
  s.begin = b;
  s.end = e;
  return s;
}

static char* middle(struct span s) { return s.begin + (s.end - s.begin) / 2; }

static struct span shrink(struct span s) {
  s.begin++;
  return s;
}

int main(void) {
  struct span s = make(text, text + 8);
  MAYALIAS(s.begin, text);
  MAYALIAS(s.end, &text[8]);
  NOALIAS(s.begin, other);

  char* m = middle(s);
  MAYALIAS(m, &text[4]);

  struct span t = shrink(s);
  MAYALIAS(t.begin, &text[1]);
  NOALIAS(t.end, other);

  char* direct = shrink(s).end;
  MAYALIAS(direct, &text[8]);
  NOALIAS(direct, other);
  return *m != 'a';
}
