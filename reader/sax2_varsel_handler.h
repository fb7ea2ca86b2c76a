/* sax2_varsel_handler.h - the SAX2 callback layer between libxml2 and varsel_callbacks.
 *
 * Internal to the reader library: varsel_parse uses it to give an ordinary
 * libxml2 parse the shape of a Tessel document (deferred root, meta tags,
 * units, buffered leading text, element stack). It includes libxml2's
 * headers, unlike the public varsel_controller.h. The per-parse state record
 * is defined only in sax2_varsel_handler.cpp; varsel_parse owns it.
 */
#ifndef VANTOR_READER_SAX2_VARSEL_HANDLER_H
#define VANTOR_READER_SAX2_VARSEL_HANDLER_H

#include <libxml/parser.h>

#include "reader/varsel_controller.h"

#ifdef __cplusplus
extern "C" {
#endif

/** State of one parse; opaque outside the layer. */
typedef struct sax2_varsel_handler sax2_varsel_handler;

/** How a parse was ended by the layer itself, beyond libxml2's status. */
typedef enum sax2_varsel_failure {
  SAX2_VARSEL_NO_FAILURE = 0,
  /** A callback threw; the parser was stopped. */
  SAX2_VARSEL_CALLBACK_EXCEPTION = 1,
  /** The document carries a document type declaration; the parser was stopped. */
  SAX2_VARSEL_DOCTYPE_REFUSED = 2,
  /** The layer ran out of memory; the parser was stopped. */
  SAX2_VARSEL_OUT_OF_MEMORY = 3
} sax2_varsel_failure;

/** The handler table of a parse: the layer's entry handlers, plus the
 *  refusal of document type declarations; every other member is null. */
xmlSAXHandler varsel_sax2_factory(void);

/** A fresh state record for one parse of `context`; null when memory runs out. */
sax2_varsel_handler* sax2_varsel_handler_create(varsel_context* context);

/** Destroys the record and resets the context's element stack fields. */
void sax2_varsel_handler_free(sax2_varsel_handler* state);

/** Whether, and why, the layer ended the parse on its own. Each of these
 *  failures also left its message in the context's failure record
 *  (varsel_failure.h). */
sax2_varsel_failure sax2_varsel_handler_failure(const sax2_varsel_handler* state);

#ifdef __cplusplus
}
#endif

#endif /* VANTOR_READER_SAX2_VARSEL_HANDLER_H */
