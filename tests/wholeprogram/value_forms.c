/* value_forms.c - expressions that make their own value: a compound literal
 * (an object of its own, initialised in place), a GNU statement expression
 * (its last statement's value) and a C11 generic selection (the association
 * chosen by type). */
#include "alias_check.h"

struct pair {
  int* first;
  int* second;
};

int a, b;

int main(void) {
  struct pair* p = &(struct pair){&a, &b};
  MAYALIAS(p->first, &a);
  MAYALIAS(p->second, &b);
  NOALIAS(p->first, &b);

  int* q = ({
    int* t = &b;
    t;
  });
  MAYALIAS(q, &b);

  int* r = _Generic(q, int* : &a, default : &b);
  MAYALIAS(r, &a);
  return 0;
}
