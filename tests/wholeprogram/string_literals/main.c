/* main.c - string literals: pointers to them are copied and stored like any
 * other, char arrays initialised from a literal are objects of their own, and
 * the literals of another unit stay apart from this unit's. */
#include "alias_check.h"

const char* greeting(void);
extern const char* farewell;

struct message {
  const char* text;
  char* scratch;
};

int main(void) {
  const char* a = "alpha";
  const char* b = a;
  MUSTALIAS(a, b);

  char buf[] = "alpha";
  NOALIAS(a, buf);

  const char* names[] = {"zero", "one"};
  const char* pick = names[1];
  MAYALIAS(pick, names[1]);
  NOALIAS(pick, buf);

  struct message m = {"text", buf};
  NOALIAS(m.text, m.scratch);
  MAYALIAS(m.scratch, buf);

  const char* g = greeting();
  MAYALIAS(g, greeting());
  NOALIAS(g, a);
  NOALIAS(farewell, m.text);
  NOALIAS(g, buf);
  return buf[0] != 'a';
}
