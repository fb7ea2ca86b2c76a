/* compound_assignment.c - compound assignment on pointers (+=, -=) directly,
 * through a pointer to the pointer, on struct fields and on array elements,
 * and an assignment whose value is used as an expression. */
#include "alias_check.h"

struct cursor {
  char* at;
  char* end;
};

int main(void) {
  char buf[16] = "abcdefghijklmno";
  char spare[4] = "xyz";

  char* p = buf;
  p += 5;
  p -= 2;
  MAYALIAS(p, &buf[3]);
  NOALIAS(p, spare);

  struct cursor cur = {buf, buf + 15};
  struct cursor* pc = &cur;
  pc->at += 4;
  cur.end -= 1;
  MAYALIAS(pc->at, &buf[4]);
  MAYALIAS(cur.end, &buf[14]);

  char* marks[2] = {buf, spare};
  marks[1] += 2;
  MAYALIAS(marks[1], &spare[2]);

  char** pp = &marks[0];
  *pp += 1;
  MAYALIAS(marks[0], &buf[1]);

  char* q;
  char* r = (q = spare + 1);
  MAYALIAS(r, &spare[1]);
  MAYALIAS(q, r);
  NOALIAS(r, buf);
  return *p + *pc->at + *r - 'd' - 'e' - 'y';
}
