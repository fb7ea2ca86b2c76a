/* slots.c - the run-time side of unknown_external: functions the analysis
 * sees declared but never defined, each handing out its own static storage. */
static int counter;
static int other;
static char name_buf[32];

int* counter_slot(void) { return &counter; }

int* other_slot(void) { return &other; }

char* make_name(const char* prefix) {
  int i = 0;
  while (prefix[i] && i < 31) {
    name_buf[i] = prefix[i];
    ++i;
  }
  name_buf[i] = '\0';
  return name_buf;
}
