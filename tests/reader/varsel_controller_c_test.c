/* varsel_controller_c_test.c - a C program that uses the reader through its C header only.
 *
 * Compiled as C: proves that varsel_controller.h is valid C and that the
 * library links into a C program. Counts the units and elements of a small
 * archive, checks the element stack at the deepest element, and checks the
 * failure report of a broken document. Prints "N passed, N failed".
 */
#include <stdio.h>
#include <string.h>

#include "reader/varsel_controller.h"

/* Parses two in-memory documents through the C interface and tallies what the callbacks report,
   with check counting each result. The unit and element callbacks find this struct through
   context->data, while on_error gets no context and writes to static variables. The first parse
   has to leave the error counter at zero, because the second expects a total of exactly one. */
struct counts {
  int units;
  int elements;
  size_t deepest;
  char innermost[64];
};

static int passed = 0;
static int failed = 0;

/* Does not stop the program, so one failure does not hide later ones; main itself guards the
   places where a null context would be used. */
static void check(int condition, const char* what) {
  if (condition) {
    ++passed;
  } else {
    ++failed;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

static void on_unit(varsel_context* context, const char* localname, const char* prefix,
                    const char* uri, int nb_namespaces, const varsel_namespace* namespaces,
                    int nb_attributes, const varsel_attribute* attributes) {
  struct counts* counts = (struct counts*)context->data;
  (void)localname;
  (void)prefix;
  (void)uri;
  (void)nb_namespaces;
  (void)namespaces;
  (void)nb_attributes;
  (void)attributes;
  ++counts->units;
}

static void on_element(varsel_context* context, const char* localname, const char* prefix,
                       const char* uri, int nb_namespaces, const varsel_namespace* namespaces,
                       int nb_attributes, const varsel_attribute* attributes) {
  struct counts* counts = (struct counts*)context->data;
  (void)localname;
  (void)prefix;
  (void)uri;
  (void)nb_namespaces;
  (void)namespaces;
  (void)nb_attributes;
  (void)attributes;
  ++counts->elements;
  /* The strict comparison keeps the first element to reach a depth: the name inside type sets 6,
     and the later name at depth 5 changes nothing. */
  if (context->stack_size > counts->deepest) {
    counts->deepest = context->stack_size;
    /* Copies at most 63 characters. The last byte stays zero from the memset in main, so a longer
       name is cut but still terminated. */
    strncpy(counts->innermost, context->element_stack[context->stack_size - 1],
            sizeof counts->innermost - 1);
  }
}

static int error_calls = 0;
static char error_message[256];
static int error_code = 0;

static void on_error(const char* message, int code) {
  ++error_calls;
  strncpy(error_message, message, sizeof error_message - 1);
  error_code = code;
}

static const char archive[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" revision=\"1.0\">\n"
    "<unit revision=\"1.0\" language=\"C\" filename=\"a.c\">"
    "<cpp:include>#<cpp:directive>include</cpp:directive></cpp:include>\n</unit>\n"
    "<unit revision=\"1.0\" language=\"C\" filename=\"b.c\"><decl_stmt><decl><type><name>int"
    "</name></type> <name>x</name></decl>;</decl_stmt>\n</unit>\n"
    "</unit>\n";

int main(void) {
  varsel_callbacks callbacks;
  struct counts counts;
  varsel_context* context;
  int status;

  memset(&callbacks, 0, sizeof callbacks);
  memset(&counts, 0, sizeof counts);
  callbacks.start_unit = on_unit;
  callbacks.start_element = on_element;

  /* archive is an array, so sizeof gives its full length; the 1 taken off is the terminating null,
     which is not part of the document. */
  context = varsel_create_context_memory(archive, sizeof archive - 1, NULL);
  check(context != NULL, "context from memory");
  if (context == NULL) return 1;
  context->data = &counts;
  context->error_callback = on_error;
  status = varsel_parse_handler(context, &callbacks);
  check(status == 0, "archive parses");
  check(counts.units == 2, "two units");
  /* Two come from the first unit (cpp:include, cpp:directive) and five from the second (decl_stmt,
     decl, type and two names). */
  check(counts.elements == 7, "seven elements");
  check(counts.deepest == 6, "deepest stack: unit/unit/decl_stmt/decl/type/name");
  check(strcmp(counts.innermost, "name") == 0, "innermost name");
  check(context->is_archive == 1 && context->unit_count == 2, "archive counters");
  check(error_calls == 0, "no error");
  varsel_free_context(context);

  context = varsel_create_context_memory("<unit><a>", 9, NULL);
  check(context != NULL, "context for a broken document");
  if (context != NULL) {
    context->data = &counts;
    context->error_callback = on_error;
    status = varsel_parse_handler(context, &callbacks);
    check(status != 0, "broken document fails");
    check(error_calls == 1 && error_code != 0, "one error with a code");
    /* The length is tested first, because with an empty message strlen - 1 would wrap around. */
    check(strlen(error_message) > 0 && error_message[strlen(error_message) - 1] != '\n',
          "message without line feed");
    varsel_free_context(context);
  }

  /* Both failures are reported by a null return, so there is no context to free. */
  check(varsel_create_context_fd(-1, NULL) == NULL, "descriptor -1");
  check(varsel_create_context_filename("/nonexistent/x.xml", NULL) == NULL, "missing file");

  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
