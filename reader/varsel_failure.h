/* varsel_failure.h - why the last parse of a context failed: message, code, position.
 *
 * Internal to the reader library. Every context carries one failure record,
 * kept by the reader itself rather than in libxml2's parser context: the SAX2
 * layer fills it when it ends a parse for a reason of its own (a refused
 * document type declaration, an exception from a callback, exhausted
 * memory), and varsel_parse fills it from libxml2's last error when libxml2
 * failed the parse. The error callback of the C API and the SAXError of the
 * facade are both made from it, so they always agree. Reader layer; the
 * record belongs to its context and is released with it.
 */
#ifndef VARSEL_FAILURE_H
#define VARSEL_FAILURE_H

#include "reader/varsel_controller.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The reason a parse failed. */
typedef struct varsel_failure_record {
  /** Never null, never empty, no trailing line feed. */
  const char* message;
  /** libxml2's error code (XML_ERR_*), never 0. */
  int code;
  /** Line and column in the document where the failure was noticed; 0 when
   *  unknown. */
  int line;
  int column;
} varsel_failure_record;

/** The failure of the last parse of `context`. When that parse did not
 *  fail, or no parse ran, a record saying "parse stopped" with code
 *  XML_ERR_USER_STOP and no position. Valid until the next parse of the
 *  context or its release. `context` must not be null. */
const varsel_failure_record* varsel_last_failure(const varsel_context* context);

/** Used by the SAX2 layer: records that the running parse fails with
 *  `message` (a string that lives as long as the program, no trailing line
 *  feed) and `code` at `line` and `column`. The first failure of a parse is
 *  kept, later ones are ignored. Does not stop the parse. */
void varsel_record_failure(varsel_context* context, const char* message, int code, int line,
                           int column);

#ifdef __cplusplus
}
#endif

#endif /* VARSEL_FAILURE_H */
