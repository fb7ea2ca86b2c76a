// CallbackRecorder.hpp - records the C layer's callbacks of one parse as a trace.
//
// A Recorder turns the callbacks of one parse into a compact trace string
// ("sd sr:unit su:unit se:name cu'x' ee:name eu:unit er:unit ed"), merging
// runs of text of one kind so that traces do not depend on how libxml2 cut
// the text into pieces; the error callback writes to one ErrorRecord. Test
// support of the reader layer: it uses the C API only and no dispatch
// header. The recorder owns its trace; contexts are the caller's.
#ifndef VANTOR_TESTS_SUPPORT_CALLBACKRECORDER_HPP
#define VANTOR_TESTS_SUPPORT_CALLBACKRECORDER_HPP

#include <cstddef>
#include <functional>
#include <string>

#include "reader/varsel_controller.h"

namespace reader_test {

inline std::string qualified(const char* prefix, const char* localname) {
  std::string name;
  if (prefix != nullptr) {
    name += prefix;
    name += ':';
  }
  name += localname;
  return name;
}

inline std::string escaped(const char* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n')
      out += "\\n";
    else
      out += text[i];
  }
  return out;
}

/// Records one parse as a trace. Event codes: sd/ed document, sr/er root,
/// su/eu unit, se/ee element, mt meta tag, cr/cu text of root/unit, c
/// comment, cd CDATA, pi processing instruction. Start events list the
/// attributes in brackets; with `with_stack`, every start and end event
/// carries the context's element stack after '@'.
struct Recorder {
  std::string trace;
  bool with_stack = false;
  int characters_root_calls = 0;
  /// Run after each event has been recorded, with the event's code.
  std::function<void(varsel_context*, const std::string&)> after;

  void add(varsel_context* context, const std::string& code, const std::string& text) {
    // Consecutive text of one kind is one run, however libxml2 split it.
    if ((code == "cu" || code == "cr") && last_code == code) {
      trace.insert(trace.size() - 1, text);
    } else {
      if (!trace.empty()) trace += ' ';
      trace += code;
      if (code == "cu" || code == "cr")
        trace += "'" + text + "'";
      else
        trace += text;
    }
    last_code = code;
    if (after) after(context, code);
  }

  void add_start(varsel_context* context, const std::string& code, const char* localname,
                 const char* prefix, int nb_attributes, const varsel_attribute* attributes) {
    std::string text = ":" + qualified(prefix, localname);
    if (nb_attributes > 0) {
      text += '[';
      for (int i = 0; i < nb_attributes; ++i) {
        if (i != 0) text += ',';
        text +=
            qualified(attributes[i].prefix, attributes[i].localname) + "=" + attributes[i].value;
      }
      text += ']';
    }
    add(context, code, text + stack_of(context));
  }

  std::string stack_of(varsel_context* context) const {
    if (!with_stack) return "";
    std::string text = "@";
    for (size_t i = 0; i < context->stack_size; ++i) {
      if (i != 0) text += '/';
      text += context->element_stack[i];
    }
    return text;
  }

  static Recorder& of(varsel_context* context) { return *static_cast<Recorder*>(context->data); }

  /// A table that records every event.
  static varsel_callbacks callbacks();

 private:
  std::string last_code;
};

inline varsel_callbacks Recorder::callbacks() {
  varsel_callbacks table;
  table.start_document = [](varsel_context* c) { of(c).add(c, "sd", ""); };
  table.end_document = [](varsel_context* c) { of(c).add(c, "ed", ""); };
  table.start_root = [](varsel_context* c, const char* l, const char* p, const char*, int,
                        const varsel_namespace*, int na,
                        const varsel_attribute* a) { of(c).add_start(c, "sr", l, p, na, a); };
  table.start_unit = [](varsel_context* c, const char* l, const char* p, const char*, int,
                        const varsel_namespace*, int na,
                        const varsel_attribute* a) { of(c).add_start(c, "su", l, p, na, a); };
  table.start_element = [](varsel_context* c, const char* l, const char* p, const char*, int,
                           const varsel_namespace*, int na,
                           const varsel_attribute* a) { of(c).add_start(c, "se", l, p, na, a); };
  table.meta_tag = [](varsel_context* c, const char* l, const char* p, const char*, int,
                      const varsel_namespace*, int na,
                      const varsel_attribute* a) { of(c).add_start(c, "mt", l, p, na, a); };
  table.end_root = [](varsel_context* c, const char* l, const char* p, const char*) {
    of(c).add(c, "er", ":" + qualified(p, l) + of(c).stack_of(c));
  };
  table.end_unit = [](varsel_context* c, const char* l, const char* p, const char*) {
    of(c).add(c, "eu", ":" + qualified(p, l) + of(c).stack_of(c));
  };
  table.end_element = [](varsel_context* c, const char* l, const char* p, const char*) {
    of(c).add(c, "ee", ":" + qualified(p, l) + of(c).stack_of(c));
  };
  table.characters_root = [](varsel_context* c, const char* ch, int len) {
    ++of(c).characters_root_calls;
    of(c).add(c, "cr", escaped(ch, size_t(len)));
  };
  table.characters_unit = [](varsel_context* c, const char* ch, int len) {
    of(c).add(c, "cu", escaped(ch, size_t(len)));
  };
  table.comment = [](varsel_context* c, const char* value) {
    of(c).add(c, "c", "'" + std::string(value) + "'");
  };
  table.cdata_block = [](varsel_context* c, const char* value, int len) {
    of(c).add(c, "cd", "'" + escaped(value, size_t(len)) + "'");
  };
  table.processing_instruction = [](varsel_context* c, const char* target, const char* data) {
    of(c).add(c, "pi", ":" + std::string(target) + "'" + (data ? data : "") + "'");
  };
  return table;
}

/// The last failure handed to an error callback (the callback has no
/// context argument, so it writes here).
struct ErrorRecord {
  int calls = 0;
  std::string message;
  int code = 0;
};
inline ErrorRecord& last_error() {
  static ErrorRecord record;
  return record;
}
inline void record_error(const char* message, int code) {
  ErrorRecord& record = last_error();
  ++record.calls;
  record.message = message;
  record.code = code;
}

/// Parses `document` from memory with a recorder; returns the status.
inline int parse_memory(const std::string& document, Recorder& recorder,
                        varsel_callbacks* table = nullptr) {
  static varsel_callbacks all = Recorder::callbacks();
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  if (context == nullptr) return -2;
  context->data = &recorder;
  context->error_callback = record_error;
  int status = varsel_parse_handler(context, table != nullptr ? table : &all);
  varsel_free_context(context);
  return status;
}

}  // namespace reader_test

#endif  // VANTOR_TESTS_SUPPORT_CALLBACKRECORDER_HPP
