/* a.c - file-scope statics named like those of b.c: objects of this unit only. */
static int storage;
static int* cursor;

int* a_cursor(void) {
  cursor = &storage;
  return cursor;
}

int** a_cursor_slot(void) { return &cursor; }
