/* state.c - globals defined here and used from main.c: one object per name for
 * the whole program, whichever unit names it. */
int shared_value;
int other_value;
int* shared_ptr;
int* table[4];

struct registry {
  int* first;
  int* second;
};
struct registry reg;

void publish(int* p) {
  shared_ptr = p;
  table[1] = &other_value;
  reg.second = &shared_value;
}
