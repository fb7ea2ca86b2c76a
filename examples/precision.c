/* Two devices, each with its own block and its own table of operations: an
 * allocation wrapper makes the blocks, a getter reads them, and each device's
 * operation is called through its table. */
#include <stdlib.h>

struct operations {
  int (*run)(int *value);
};

struct device {
  const struct operations *ops;
  int *data;
};

static int count(int *value) { return ++*value; }
static int reset(int *value) { return *value = 0; }

static const struct operations counting = {count};
static const struct operations resetting = {reset};

static void *xmalloc(size_t size) {
  void *block = malloc(size);
  if (block == NULL) abort();
  return block;
}

static int *data_of(struct device *device) { return device->data; }

int main(void) {
  struct device first = {&counting, xmalloc(sizeof(int))};
  struct device second = {&resetting, xmalloc(sizeof(int))};
  int *a = data_of(&first);
  int *b = data_of(&second);
  *a = 1;
  *b = 2;
  int result = first.ops->run(a);
  result += second.ops->run(b);
  free(first.data);
  free(second.data);
  return result;
}
