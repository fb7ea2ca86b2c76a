/* varsel_failure.h - how the reader records why a parse failed.
 *
 * Internal to the reader library. Every context carries one failure record,
 * kept by the reader itself rather than in libxml2's parser context: the SAX2
 * layer fills it when it ends a parse for a reason of its own (a refused
 * document type declaration, an exception from a callback, exhausted
 * memory), and varsel_parse fills it from libxml2's last error when libxml2
 * failed the parse. The error callback of the C API, the SAXError of the
 * facade and varsel_last_failure (varsel_controller.h) are all made from it,
 * so they always agree. Reader layer; the record belongs to its context and
 * is released with it.
 */
#ifndef VANTOR_READER_VARSEL_FAILURE_H
#define VANTOR_READER_VARSEL_FAILURE_H

#include "reader/varsel_controller.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Used by the SAX2 layer: records that the running parse fails with
 *  `message` (a string that lives as long as the program, no trailing line
 *  feed) and `code` at `line` and `column`. The first failure of a parse is
 *  kept, later ones are ignored. Does not stop the parse. */
void varsel_record_failure(varsel_context* context, const char* message, int code, int line,
                           int column);

#ifdef __cplusplus
}
#endif

#endif /* VANTOR_READER_VARSEL_FAILURE_H */
