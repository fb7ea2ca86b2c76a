/* b.c - file-scope statics named like those of a.c: objects of this unit only,
 * plus a static local that shares its name with one in main.c. */
static int storage;
static int* cursor;

int* b_cursor(void) {
  cursor = &storage;
  return cursor;
}

int** b_cursor_slot(void) { return &cursor; }

int* b_counter(void) {
  static int count;
  return &count;
}
