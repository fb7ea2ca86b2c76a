/* main.c - statics with the same name in two units stay two objects, and so do
 * static locals with the same name in two functions. */
#include "alias_check.h"

int* a_cursor(void);
int** a_cursor_slot(void);
int* b_cursor(void);
int** b_cursor_slot(void);
int* b_counter(void);

static int* main_counter(void) {
  static int count;
  return &count;
}

int main(void) {
  int* pa = a_cursor();
  int* pb = b_cursor();
  NOALIAS(pa, pb);
  NOALIAS(a_cursor_slot(), b_cursor_slot());
  MAYALIAS(*a_cursor_slot(), pa);
  MAYALIAS(*b_cursor_slot(), pb);
  NOALIAS(*a_cursor_slot(), pb);

  int* c1 = b_counter();
  int* c2 = main_counter();
  NOALIAS(c1, c2);
  MAYALIAS(c1, b_counter());
  return 0;
}
