/* count_units.c - README example: the reader's C API, counting units and elements.
 *
 * Built and run by the reader tests so the example in the README stays true.
 * Usage: count_units FILE
 */
#include <stdio.h>

#include "reader/varsel_controller.h"

/* Totals for one run. They live in main and reach the callbacks through the context's data
   pointer. */
struct counts {
  int units, elements;
};

/* The parameter list must match the callback type even though only `context` is used; the void
   casts keep the compiler from warning about the rest. */
static void on_unit(varsel_context* context, const char* localname, const char* prefix,
                    const char* uri, int nb_namespaces, const varsel_namespace* namespaces,
                    int nb_attributes, const varsel_attribute* attributes) {
  (void)localname;
  (void)prefix;
  (void)uri;
  (void)nb_namespaces;
  (void)namespaces;
  (void)nb_attributes;
  (void)attributes;
  ((struct counts*)context->data)->units++;
}

static void on_element(varsel_context* context, const char* localname, const char* prefix,
                       const char* uri, int nb_namespaces, const varsel_namespace* namespaces,
                       int nb_attributes, const varsel_attribute* attributes) {
  (void)localname;
  (void)prefix;
  (void)uri;
  (void)nb_namespaces;
  (void)namespaces;
  (void)nb_attributes;
  (void)attributes;
  ((struct counts*)context->data)->elements++;
}

/* Writes to stderr, so stdout carries nothing but the totals. */
static void on_error(const char* message, int code) {
  fprintf(stderr, "parse failed (%d): %s\n", code, message);
}

int main(int argc, char** argv) {
  struct counts counts = {0, 0};
  /* Zeroed first, so every callback that is not set below is null. */
  varsel_callbacks callbacks = {0};
  varsel_context* context;
  int status;

  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    /* Wrong usage exits with 2, a file that cannot be opened or parsed with 1. */
    return 2;
  }
  context = varsel_create_context_filename(argv[1], NULL);
  if (context == NULL) {
    fprintf(stderr, "%s: cannot open\n", argv[1]);
    return 1;
  }
  callbacks.start_unit = on_unit;
  callbacks.start_element = on_element;
  /* `counts` has to stay alive for the whole parse, since the context keeps only its address. */
  context->data = &counts;
  context->error_callback = on_error;
  status = varsel_parse_handler(context, &callbacks);
  /* Freed before the status is looked at, so both outcomes release the context. The totals are not
     part of it and can still be printed. */
  varsel_free_context(context);
  if (status != 0) return 1;
  printf("%d units, %d elements\n", counts.units, counts.elements);
  return 0;
}
