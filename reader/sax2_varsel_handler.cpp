// sax2_varsel_handler.cpp - libxml2 SAX2 handlers that give a parse the shape of a Tessel document.
//
// libxml2 sees an ordinary XML document; these handlers defer the root until
// its first child element shows whether the document is an archive, collect
// the meta tags ("macro-list") ahead of the first unit, buffer the text seen
// before that child, and report units, elements, text, comments, CDATA and
// processing instructions to the context's varsel_callbacks. The document
// state lives in which handler libxml2 calls: the handlers replace
// `startElementNs` and `characters` in the parser's SAX table as the document
// moves from root to unit and back. Reader layer. The state record of a parse
// is owned by varsel_parse; the context and its callback table are borrowed.
#include "reader/sax2_varsel_handler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <libxml/dict.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "reader/varsel_failure.h"
#include "reader/varsel_parse_observer.hpp"

namespace {

enum class parse_mode { before_root, root_started, unit_started, unit_ended, root_ended };

inline const char* str(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// The first characters are compared inline: most names differ from the
// literal there, which saves the library call on every end tag.
inline bool equals(const xmlChar* s, const char* literal) {
  return s != nullptr && str(s)[0] == literal[0] && std::strcmp(str(s), literal) == 0;
}

// What the layer prints when one of its own allocations fails.
void print_out_of_memory() { std::fputs("ERROR allocating memory", stderr); }

// NUL-terminated malloc copy of `length` bytes; null on exhausted memory.
char* copy_bytes(const char* text, size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// A deep copy of one element's start data, laid out as libxml2 delivers it to
// startElementNs: 2 entries per namespace (prefix, URI) and 5 per attribute
// (local name, prefix, URI, value start, value end). Used for the root, which
// is reported only later, and for the collected meta tags. All fields start
// zero, so a copy that ran out of memory halfway is still safe to destroy.
struct tessel_element {
  varsel_context* context = nullptr;
  char* localname = nullptr;
  char* prefix = nullptr;
  char* URI = nullptr;
  int nb_namespaces = 0;
  char** namespaces = nullptr;
  int nb_attributes = 0;
  int nb_defaulted = 0;
  char** attributes = nullptr;

  tessel_element() = default;

  tessel_element(varsel_context* context, const xmlChar* localname, const xmlChar* prefix,
                 const xmlChar* URI, int nb_namespaces, const xmlChar** namespaces,
                 int nb_attributes, int nb_defaulted, const xmlChar** attributes)
      : context(context), nb_defaulted(nb_defaulted) {
    if (!copy_from(str(localname), str(prefix), str(URI), nb_namespaces,
                   reinterpret_cast<const char* const*>(namespaces), nb_attributes,
                   reinterpret_cast<const char* const*>(attributes)))
      out_of_memory();
  }

  // Moved into place, never copied.
  tessel_element(const tessel_element&) = delete;
  tessel_element(tessel_element&& other) noexcept : context(other.context) { swap(other); }

  tessel_element& operator=(tessel_element other) noexcept {
    swap(other);
    return *this;
  }

  ~tessel_element() {
    for (int i = 0; i < 2 * nb_namespaces; ++i)
      if (namespaces[i] != prefix && namespaces[i] != URI) std::free(namespaces[i]);
    std::free(namespaces);
    std::free(localname);
    std::free(prefix);
    std::free(URI);
    for (int i = 0; i < nb_attributes; ++i)
      for (int j = 0; j < 4; ++j)  // the fifth entry points into the value copy
        std::free(attributes[5 * i + j]);
    std::free(attributes);
  }

  // Exchanges everything but the context.
  void swap(tessel_element& other) noexcept {
    std::swap(localname, other.localname);
    std::swap(prefix, other.prefix);
    std::swap(URI, other.URI);
    std::swap(nb_namespaces, other.nb_namespaces);
    std::swap(namespaces, other.namespaces);
    std::swap(nb_attributes, other.nb_attributes);
    std::swap(nb_defaulted, other.nb_defaulted);
    std::swap(attributes, other.attributes);
  }

 private:
  static bool copy_string(const char* text, char*& into) {
    if (text == nullptr) return true;
    into = copy_bytes(text, std::strlen(text));
    return into != nullptr;
  }

  // A namespace entry equal to the prefix (or, failing that, to the URI) is
  // the very same pointer, as in libxml2's own data.
  bool copy_from(const char* localname_in, const char* prefix_in, const char* URI_in,
                 int nb_namespaces_in, const char* const* namespaces_in, int nb_attributes_in,
                 const char* const* attributes_in) {
    if (!copy_string(localname_in, localname) || !copy_string(prefix_in, prefix) ||
        !copy_string(URI_in, URI))
      return false;
    if (nb_namespaces_in > 0) {
      namespaces = static_cast<char**>(std::calloc(2 * size_t(nb_namespaces_in), sizeof(char*)));
      if (namespaces == nullptr) return false;
      nb_namespaces = nb_namespaces_in;
      for (int i = 0; i < 2 * nb_namespaces; ++i) {
        const char* entry = namespaces_in[i];
        if (entry == nullptr) continue;
        if (prefix != nullptr && std::strcmp(entry, prefix) == 0)
          namespaces[i] = prefix;
        else if (URI != nullptr && std::strcmp(entry, URI) == 0)
          namespaces[i] = URI;
        else if (!copy_string(entry, namespaces[i]))
          return false;
      }
    }
    if (nb_attributes_in > 0) {
      attributes = static_cast<char**>(std::calloc(5 * size_t(nb_attributes_in), sizeof(char*)));
      if (attributes == nullptr) return false;
      nb_attributes = nb_attributes_in;
      for (int i = 0; i < nb_attributes; ++i) {
        const char* const* in = attributes_in + 5 * i;
        char** out = attributes + 5 * i;
        if (!copy_string(in[0], out[0]) || !copy_string(in[1], out[1]) ||
            !copy_string(in[2], out[2]))
          return false;
        size_t length = size_t(in[4] - in[3]);
        out[3] = copy_bytes(in[3], length);
        if (out[3] == nullptr) return false;
        out[4] = out[3] + length;
      }
    }
    return true;
  }

  void out_of_memory();
};

// Storage for records that are rebuilt for every element: it only grows, and
// its old contents are not kept when it does. Throws std::bad_alloc when
// memory runs out, which the handlers report as exhausted memory.
template <typename T>
class scratch {
 public:
  scratch() = default;
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  ~scratch() { std::free(items); }

  // Room for at least `count` records, uninitialised.
  T* room(size_t count) {
    if (count > capacity) {
      size_t wanted = count > 2 * capacity ? count : 2 * capacity;
      T* more = static_cast<T*>(std::malloc(wanted * sizeof(T)));
      if (more == nullptr) throw std::bad_alloc();
      std::free(items);
      items = more;
      capacity = wanted;
    }
    return items;
  }

 private:
  T* items = nullptr;
  size_t capacity = 0;
};

// The converted arrays of one element: varsel records over libxml2's strings
// (values as NUL-terminated copies). Built just before a callback and valid
// only during it; the storage is kept and reused, so a warm parse builds them
// without touching the heap; an element without namespace declarations or
// attributes (most of them) skips both loops.
struct converted_arrays {
  const varsel_namespace* namespaces = nullptr;
  const varsel_attribute* attributes = nullptr;
  int nb_namespaces = 0;
  int nb_attributes = 0;

  void build(int nb_namespaces_in, const char* const* namespaces_in, int nb_attributes_in,
             const char* const* attributes_in) {
    namespaces = nullptr;
    attributes = nullptr;
    nb_namespaces = 0;
    nb_attributes = 0;
    if (nb_namespaces_in > 0) {
      varsel_namespace* out = namespace_room.room(size_t(nb_namespaces_in));
      for (int i = 0; i < nb_namespaces_in; ++i)
        out[i] = varsel_namespace{namespaces_in[2 * i], namespaces_in[2 * i + 1]};
      namespaces = out;
      nb_namespaces = nb_namespaces_in;
    }
    if (nb_attributes_in > 0) {
      size_t total = 0;
      for (int i = 0; i < nb_attributes_in; ++i)
        total += size_t(attributes_in[5 * i + 4] - attributes_in[5 * i + 3]) + 1;
      char* text = value_room.room(total);
      varsel_attribute* out = attribute_room.room(size_t(nb_attributes_in));
      for (int i = 0; i < nb_attributes_in; ++i) {
        const char* const* in = attributes_in + 5 * i;
        size_t length = size_t(in[4] - in[3]);
        if (length != 0) std::memcpy(text, in[3], length);
        text[length] = '\0';
        out[i] = varsel_attribute{in[0], in[1], in[2], text};
        text += length + 1;
      }
      attributes = out;
      nb_attributes = nb_attributes_in;
    }
  }

  void build(const xmlChar* const* namespaces_in, int nb_namespaces_in,
             const xmlChar* const* attributes_in, int nb_attributes_in) {
    build(nb_namespaces_in, reinterpret_cast<const char* const*>(namespaces_in), nb_attributes_in,
          reinterpret_cast<const char* const*>(attributes_in));
  }

  void build(const tessel_element& element) {
    build(element.nb_namespaces, element.namespaces, element.nb_attributes, element.attributes);
  }

  const varsel_namespace* namespace_data() const { return namespaces; }
  const varsel_attribute* attribute_data() const { return attributes; }

 private:
  scratch<varsel_namespace> namespace_room;
  scratch<varsel_attribute> attribute_room;
  scratch<char> value_room;
};

// Remembers which string a prefix or URI pointer was interned as, so that
// the usual element costs a few pointer comparisons instead of a walk over
// the root's declarations with a text comparison each.
//
// Keyed by pointer, the cache is right only while the string behind a key
// keeps its text. libxml2 hands an element's prefix and URI over as strings
// of the parser context's dictionary (names are interned there, and so are
// the URIs of the namespace declarations), and a dictionary frees none of
// its strings before it is itself freed with the parser context, after the
// parse. The same pointer therefore means the same text, and so the same
// answer, for the whole parse; a pointer cannot be freed and come back with
// other text. That is checked rather than assumed: only strings the
// dictionary owns are remembered, anything else (say, libxml2's static
// string for the "xml" namespace) is looked up every time. The answers also
// depend on the root's declarations, so the cache is cleared when the root
// is copied. A miss costs the walk the cache saves, plus the ownership
// check; the few entries are replaced in turn.
class intern_cache {
 public:
  template <typename Lookup>
  const xmlChar* find(const xmlChar* raw, Lookup lookup, xmlDictPtr dict) {
    for (int i = 0; i < used; ++i)
      if (keys[i] == raw) return values[i];
    const xmlChar* interned = lookup(raw);
    if (dict != nullptr && xmlDictOwns(dict, raw) == 1) {
      keys[next] = raw;
      values[next] = interned;
      next = (next + 1) % capacity;
      if (used < capacity) ++used;
    }
    return interned;
  }

  void clear() { used = next = 0; }

 private:
  static constexpr int capacity = 8;
  const xmlChar* keys[capacity] = {};
  const xmlChar* values[capacity] = {};
  int used = 0;
  int next = 0;
};

// The qualified names of the open elements, mirrored into the context's
// `stack_size` and `element_stack`.
//
// An element without a prefix is named by its local name alone, and libxml2
// hands that over as a string of the parser context's dictionary, which
// keeps it unchanged until the parser context is freed, after the parse (see
// intern_cache). Such an entry points straight at libxml2's string: no
// length, no copy. Which strings the dictionary owns is asked once per
// string and remembered in a small table keyed by address; a string it does
// not own (a meta tag's copy, say) is never remembered and is copied.
//
// Every other name is copied into a single block of text, one behind the
// other: a push copies "prefix:localname" behind the last copy, a pop moves
// the end of the text back to where it stood before the push. Neither touches
// the heap once the document's deepest nesting has been seen. When the block
// grows, the copied entries are moved along and the context is updated at
// once, so it never holds a pointer into freed memory, even when a later
// allocation of the same push fails. Throws std::bad_alloc when memory runs
// out.
class element_stack {
 public:
  element_stack() = default;
  element_stack(const element_stack&) = delete;
  element_stack& operator=(const element_stack&) = delete;
  ~element_stack() {
    std::free(text);
    std::free(entries);
    std::free(marks);
  }

  void push(varsel_context* context, const char* prefix, const char* localname) {
    if (size == entry_capacity) grow_entries(context);
    marks[size] = text_used;
    if (prefix == nullptr && lasting(context, localname)) {
      entries[size++] = localname;
      published_push(context);
      return;
    }
    const size_t prefix_length = prefix != nullptr ? std::strlen(prefix) : 0;
    const size_t local_length = std::strlen(localname);
    // "prefix:" when there is a prefix, then the local name and its NUL.
    const size_t needed = (prefix != nullptr ? prefix_length + 1 : 0) + local_length + 1;
    if (text_capacity - text_used < needed) grow_text(context, needed);
    char* name = text + text_used;
    char* out = name;
    if (prefix != nullptr) {
      std::memcpy(out, prefix, prefix_length);
      out += prefix_length;
      *out++ = ':';
    }
    std::memcpy(out, localname, local_length + 1);
    entries[size++] = name;
    text_used += needed;
    published_push(context);
  }

  void pop(varsel_context* context) {
    if (size == 0) return;
    text_used = marks[--size];
    publish(context);
    if (observer != nullptr) observer->popped();
  }

  // Told of every change, when set (a recording parse).
  varsel_parse_observer* observer = nullptr;

 private:
  void publish(varsel_context* context) const {
    context->stack_size = size;
    context->element_stack = size != 0 ? entries : nullptr;
  }

  void published_push(varsel_context* context) const {
    publish(context);
    if (observer != nullptr) observer->pushed(entries[size - 1]);
  }

  // Whether `name` is a string of the parser's dictionary, and so stays as
  // it is for the rest of the parse.
  bool lasting(varsel_context* context, const char* name) {
    // The top byte of a multiplicative hash of the address: one of 256 slots.
    const auto slot = size_t(
        (std::uint64_t(reinterpret_cast<std::uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> 56);
    if (lasting_names[slot] == name) return true;
    xmlDictPtr dict = context->parser_context->dict;
    if (dict == nullptr || xmlDictOwns(dict, reinterpret_cast<const xmlChar*>(name)) != 1)
      return false;
    lasting_names[slot] = name;
    return true;
  }

  void grow_entries(varsel_context* context) {
    const size_t wanted = entry_capacity != 0 ? 2 * entry_capacity : 32;
    auto* more_entries = static_cast<const char**>(std::malloc(wanted * sizeof(const char*)));
    auto* more_marks = static_cast<size_t*>(std::malloc(wanted * sizeof(size_t)));
    if (more_entries == nullptr || more_marks == nullptr) {
      std::free(more_entries);
      std::free(more_marks);
      throw std::bad_alloc();
    }
    if (size != 0) {
      std::memcpy(more_entries, entries, size * sizeof(const char*));
      std::memcpy(more_marks, marks, size * sizeof(size_t));
    }
    std::free(entries);
    std::free(marks);
    entries = more_entries;
    marks = more_marks;
    entry_capacity = wanted;
    publish(context);
  }

  // Moves the copied names into a larger block. An entry lies in the block
  // exactly when it is not a lasting local name, which each entry's mark
  // tells: a copy made by a push starts at the push's mark.
  void grow_text(varsel_context* context, size_t needed) {
    size_t wanted = text_capacity != 0 ? 2 * text_capacity : 512;
    if (wanted - text_used < needed) wanted = text_used + needed;
    auto* more = static_cast<char*>(std::malloc(wanted));
    if (more == nullptr) throw std::bad_alloc();
    if (text_used != 0) std::memcpy(more, text, text_used);
    for (size_t i = 0; i < size; ++i)
      if (copied(i)) entries[i] = more + marks[i];
    std::free(text);
    text = more;
    text_capacity = wanted;
    publish(context);
  }

  // Whether entry `i` is a copy in the block: the next push's mark (or the
  // end of the text, for the last entry) lies beyond its own mark.
  bool copied(size_t i) const {
    const size_t end = i + 1 < size ? marks[i + 1] : text_used;
    return end != marks[i];
  }

  static constexpr size_t lasting_slots = 256;  // one per value of the hash's top byte

  char* text = nullptr;  // the copied names, each NUL-terminated, outermost first
  size_t text_used = 0;
  size_t text_capacity = 0;
  const char** entries = nullptr;  // the names, outermost first
  size_t* marks = nullptr;         // the end of the text before each entry was pushed
  size_t size = 0;
  size_t entry_capacity = 0;
  const char* lasting_names[lasting_slots] = {};
};

const char* const refused_doctype_message = "document type declarations are not allowed";
const char* const callback_exception_message = "parse stopped by an exception from a callback";
const char* const out_of_memory_message = "out of memory";

}  // namespace

// The state of one parse, reached from every handler through the parser
// context's private pointer.
struct sax2_varsel_handler {
  varsel_context* context = nullptr;
  tessel_element root;
  std::vector<tessel_element> meta_tags;
  std::string characters;
  bool is_archive = false;
  element_stack stack;
  parse_mode mode = parse_mode::before_root;

  // What the prefixes and URIs seen so far were interned as.
  intern_cache prefixes;
  intern_cache URIs;

  converted_arrays current;  // the element libxml2 just reported
  converted_arrays root_arrays;
  converted_arrays meta_arrays;

  // Set around every call into the caller's table, so that an exception can
  // be told apart from the layer's own failure to allocate.
  bool in_callback = false;
  sax2_varsel_failure failure = SAX2_VARSEL_NO_FAILURE;

  bool stopped() const { return context->stop_requested != 0; }
  xmlParserCtxtPtr parser() const { return context->parser_context; }
  const varsel_callbacks* callbacks() const { return context->callbacks; }

  template <typename Member, typename... Args>
  void report(Member varsel_callbacks::*member, Args... args) {
    const varsel_callbacks* table = context->callbacks;
    if (table == nullptr || table->*member == nullptr) return;
    in_callback = true;
    (table->*member)(context, args...);
    in_callback = false;
  }

  // Ends the parse for a reason of the layer's own. The first reason is
  // kept, with the position the parser had reached, in the context's failure
  // record; the failure is remembered here as well, because a halted parse
  // may come back from libxml2 with status 0.
  void fail(sax2_varsel_failure reason, int code, const char* message) noexcept {
    if (failure == SAX2_VARSEL_NO_FAILURE) {
      failure = reason;
      const xmlParserInput* input = parser()->input;
      varsel_record_failure(context, message, code, input != nullptr ? input->line : 0,
                            input != nullptr ? input->col : 0);
    }
    varsel_stop_parser(context);
  }

  // The layer's own allocation failed: said on standard error, and the parse
  // ends.
  void out_of_memory() noexcept {
    print_out_of_memory();
    fail(SAX2_VARSEL_OUT_OF_MEMORY, XML_ERR_NO_MEMORY, out_of_memory_message);
  }

  // Keeps every exception out of libxml2's C frames.
  template <typename Body>
  void guarded(Body&& body) noexcept {
    try {
      body();
    } catch (...) {
      if (in_callback)
        fail(SAX2_VARSEL_CALLBACK_EXCEPTION, XML_ERR_USER_STOP, callback_exception_message);
      else
        out_of_memory();
    }
  }

  // Replaces the element's prefix and URI by the root's copies of the same
  // text, which stay valid for the whole parse (the last equal entry wins).
  void intern(const xmlChar*& prefix, const xmlChar*& URI) {
    if (prefix != nullptr)
      prefix = prefixes.find(
          prefix, [&](const xmlChar* s) { return root_entry(s, 0); }, parser()->dict);
    if (URI != nullptr)
      URI = URIs.find(
          URI, [&](const xmlChar* s) { return root_entry(s, 1); }, parser()->dict);
  }

  // The last root namespace entry at `position` (0 prefix, 1 URI) whose text
  // equals `s`, or `s` itself when there is none.
  const xmlChar* root_entry(const xmlChar* s, int position) const {
    const xmlChar* result = s;
    for (int i = 0; i < root.nb_namespaces; ++i) {
      const char* entry = root.namespaces[2 * i + position];
      if (entry != nullptr && std::strcmp(str(s), entry) == 0) result = BAD_CAST entry;
    }
    return result;
  }

  void report_start(varsel_start_callback varsel_callbacks::*member, const tessel_element& element,
                    const converted_arrays& arrays) {
    report(member, static_cast<const char*>(element.localname),
           static_cast<const char*>(element.prefix), static_cast<const char*>(element.URI),
           arrays.nb_namespaces, arrays.namespace_data(), arrays.nb_attributes,
           arrays.attribute_data());
  }

  void report_start(varsel_start_callback varsel_callbacks::*member, const xmlChar* localname,
                    const xmlChar* prefix, const xmlChar* URI, const converted_arrays& arrays) {
    report(member, str(localname), str(prefix), str(URI), arrays.nb_namespaces,
           arrays.namespace_data(), arrays.nb_attributes, arrays.attribute_data());
  }

  // The root, deferred until now; its arrays are built once.
  void report_root() {
    root_arrays.build(root);
    report_start(&varsel_callbacks::start_root, root, root_arrays);
  }

  // What waited for the root's first child: the root, then the meta tags.
  // False when a stop request came before, between or after them.
  bool report_deferred() {
    if (stopped()) return false;
    report_root();
    if (stopped()) return false;
    report_meta_tags();
    return !stopped();
  }

  // Each collected meta tag with its own name on the stack during the call.
  void report_meta_tags() {
    if (callbacks() == nullptr || callbacks()->meta_tag == nullptr) return;
    for (const tessel_element& tag : meta_tags) {
      if (stopped()) return;
      stack.push(context, tag.prefix, tag.localname);
      meta_arrays.build(tag);
      report_start(&varsel_callbacks::meta_tag, tag, meta_arrays);
      stack.pop(context);
    }
  }

  void report_characters(varsel_characters_callback varsel_callbacks::*member) {
    report(member, static_cast<const char*>(characters.data()), int(characters.size()));
  }
};

namespace {

// The copy is left as far as it got; the parse is halted and fails.
void tessel_element::out_of_memory() {
  if (context == nullptr) {
    print_out_of_memory();
    return;
  }
  // Elements are copied only during a parse, when the private pointer
  // designates the parse's state record.
  static_cast<sax2_varsel_handler*>(context->parser_context->_private)->out_of_memory();
}

inline sax2_varsel_handler* state_of(void* ctx) {
  if (ctx == nullptr) return nullptr;
  return static_cast<sax2_varsel_handler*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// The frame of every handler below: it finds the parse's state record (a
// null parser context is ignored) and runs `body(state)` inside the guard
// that keeps exceptions out of libxml2. Inlined, it costs what the frame
// written out by hand would.
template <typename Body>
inline void on_event(void* ctx, Body&& body) {
  sax2_varsel_handler* state = state_of(ctx);
  if (state == nullptr) return;
  state->guarded([&] { body(state); });
}

// The same frame for a handler that does nothing at all once a stop has
// been requested.
template <typename Body>
inline void on_live_event(void* ctx, Body&& body) {
  on_event(ctx, [&](sax2_varsel_handler* state) {
    if (!state->stopped()) body(state);
  });
}

// A handler whose only work is to pass its event on as one callback.
template <typename Member, typename... Args>
inline void forward(void* ctx, Member varsel_callbacks::*member, Args... args) {
  on_live_event(ctx, [&](sax2_varsel_handler* state) { state->report(member, args...); });
}

void start_element_ns(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int, int, const xmlChar**);
void start_unit(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                int, const xmlChar**);
void characters_root(void*, const xmlChar*, int);
void characters_unit(void*, const xmlChar*, int);

// Handler switching: a stop request clears these members, and a cleared one
// stays cleared so that the halted parse remains silent.
void enter_unit(xmlParserCtxtPtr ctxt) {
  if (ctxt->sax->startElementNs != nullptr) ctxt->sax->startElementNs = start_element_ns;
  if (ctxt->sax->characters != nullptr) {
    ctxt->sax->characters = characters_unit;
    ctxt->sax->ignorableWhitespace = characters_unit;
  }
}

void leave_unit(xmlParserCtxtPtr ctxt) {
  if (ctxt->sax->startElementNs != nullptr) ctxt->sax->startElementNs = start_unit;
  if (ctxt->sax->characters != nullptr) {
    ctxt->sax->characters = characters_root;
    ctxt->sax->ignorableWhitespace = characters_root;
  }
}

void start_document(void* ctx) {
  on_event(ctx, [&](sax2_varsel_handler* state) {
    varsel_context* context = state->context;
    xmlParserCtxtPtr ctxt = state->parser();
    context->stack_size = 0;
    context->element_stack = nullptr;
    if (ctxt->encoding != nullptr && ctxt->encoding[0] != '\0')
      context->encoding = str(ctxt->encoding);
    else if (ctxt->input != nullptr && ctxt->input->encoding != nullptr)
      context->encoding = str(ctxt->input->encoding);
    else
      context->encoding = "UTF-8";
    if (state->stopped()) return;
    state->report(&varsel_callbacks::start_document);
  });
}

void end_document(void* ctx) {
  on_event(ctx, [&](sax2_varsel_handler* state) {
    varsel_context* context = state->context;
    context->stack_size = 0;
    context->element_stack = nullptr;
    if (state->stack.observer != nullptr) state->stack.observer->cleared();
    if (state->stopped()) return;
    // A single-unit document, and any root whose end was not recognised as
    // the end of an archive, gets its end_root here.
    if (state->mode != parse_mode::root_ended && state->mode != parse_mode::before_root)
      state->report(&varsel_callbacks::end_root, static_cast<const char*>(state->root.localname),
                    static_cast<const char*>(state->root.prefix),
                    static_cast<const char*>(state->root.URI));
    if (state->stopped()) return;
    state->report(&varsel_callbacks::end_document);
  });
}

void start_element_ns_first(void*, const xmlChar*, const xmlChar*, const xmlChar*, int,
                            const xmlChar**, int, int, const xmlChar**);

// The document's first element: copied and kept; nothing is reported yet.
void start_root(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* URI,
                int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int nb_defaulted,
                const xmlChar** attributes) {
  on_event(ctx, [&](sax2_varsel_handler* state) {
    state->stack.push(state->context, str(prefix), str(localname));
    state->root = tessel_element(state->context, localname, prefix, URI, nb_namespaces, namespaces,
                                 nb_attributes, nb_defaulted, attributes);
    state->prefixes.clear();  // the answers depend on the root's entries
    state->URIs.clear();
    varsel_parse_observer* observer = state->stack.observer;
    if (observer != nullptr && observer->resumes_after_unit()) {
      // A piece of an archive that starts after one of its units.
      state->is_archive = true;
      state->context->is_archive = 1;
      state->mode = parse_mode::unit_ended;
      leave_unit(state->parser());
      observer->resumed(state->parser());
      return;
    }
    state->mode = parse_mode::root_started;
    state->parser()->sax->startElementNs = start_element_ns_first;
  });
}

// Every element after the root up to its first child that is not a meta tag;
// that child decides between a single-unit document and an archive.
void start_element_ns_first(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                            const xmlChar* URI, int nb_namespaces, const xmlChar** namespaces,
                            int nb_attributes, int nb_defaulted, const xmlChar** attributes) {
  on_event(ctx, [&](sax2_varsel_handler* state) {
    varsel_context* context = state->context;
    state->intern(prefix, URI);
    if (equals(localname, "macro-list")) {
      const varsel_callbacks* table = state->callbacks();
      if (table != nullptr && table->meta_tag != nullptr) {
        state->meta_tags.emplace_back(context, localname, prefix, URI, nb_namespaces, namespaces,
                                      nb_attributes, nb_defaulted, attributes);
        if (state->stack.observer != nullptr) state->stack.observer->meta_collected();
      }
      return;
    }
    state->current.build(namespaces, nb_namespaces, attributes, nb_attributes);
    state->is_archive = equals(localname, "unit");
    context->is_archive = state->is_archive ? 1 : 0;

    if (!state->report_deferred()) return;
    if (!state->is_archive) {
      ++context->unit_count;
      if (state->stopped()) return;
      state->mode = parse_mode::unit_started;
      state->report_start(&varsel_callbacks::start_unit, state->root, state->root_arrays);
      if (state->stopped()) return;
      if (!state->characters.empty()) state->report_characters(&varsel_callbacks::characters_unit);
      if (state->stopped()) return;
      state->stack.push(context, str(prefix), str(localname));
      state->report_start(&varsel_callbacks::start_element, localname, prefix, URI, state->current);
    } else {
      state->report_characters(&varsel_callbacks::characters_root);  // even when empty
      ++context->unit_count;
      state->stack.push(context, str(prefix), str(localname));
      if (state->stopped()) return;
      state->mode = parse_mode::unit_started;
      state->report_start(&varsel_callbacks::start_unit, localname, prefix, URI, state->current);
    }
    if (state->stopped()) return;
    enter_unit(state->parser());
  });
}

// An element that starts while no unit is open, after a unit has ended:
// reported as a unit whatever its name.
void start_unit(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* URI,
                int nb_namespaces, const xmlChar** namespaces, int nb_attributes, int,
                const xmlChar** attributes) {
  on_live_event(ctx, [&](sax2_varsel_handler* state) {
    state->current.build(namespaces, nb_namespaces, attributes, nb_attributes);
    state->stack.push(state->context, str(prefix), str(localname));
    state->intern(prefix, URI);
    ++state->context->unit_count;
    state->mode = parse_mode::unit_started;
    state->report_start(&varsel_callbacks::start_unit, localname, prefix, URI, state->current);
    enter_unit(state->parser());
  });
}

// Every element inside a unit.
void start_element_ns(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                      const xmlChar* URI, int nb_namespaces, const xmlChar** namespaces,
                      int nb_attributes, int, const xmlChar** attributes) {
  on_live_event(ctx, [&](sax2_varsel_handler* state) {
    state->current.build(namespaces, nb_namespaces, attributes, nb_attributes);
    state->stack.push(state->context, str(prefix), str(localname));
    state->intern(prefix, URI);
    state->report_start(&varsel_callbacks::start_element, localname, prefix, URI, state->current);
  });
}

// An end tag named "unit": a unit's end, or the archive root's. Kept out of
// end_element_ns, whose every other end tag then runs through less code.
__attribute__((noinline)) void end_unit_tag(sax2_varsel_handler* state, const xmlChar* localname,
                                            const xmlChar* prefix, const xmlChar* URI) {
  varsel_context* context = state->context;
  if (state->mode == parse_mode::root_started) {
    // A root unit without any child element: everything deferred is
    // reported now, the root standing for the unit.
    state->is_archive = false;
    context->is_archive = 0;
    if (!state->report_deferred()) return;
    state->report_start(&varsel_callbacks::start_unit, state->root, state->root_arrays);
    if (state->stopped()) return;
    if (!state->characters.empty()) state->report_characters(&varsel_callbacks::characters_unit);
  }
  state->stack.pop(context);
  if (state->stopped()) return;
  xmlParserCtxtPtr ctxt = state->parser();
  if (ctxt->sax->startElementNs == start_unit) {
    // No unit is open: this is the end of the archive's root.
    state->mode = parse_mode::root_ended;
    state->report(&varsel_callbacks::end_root, str(localname), str(prefix), str(URI));
  } else {
    state->mode = parse_mode::unit_ended;
    state->report(&varsel_callbacks::end_unit, str(localname), str(prefix), str(URI));
    leave_unit(ctxt);
  }
}

void end_element_ns(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                    const xmlChar* URI) {
  on_event(ctx, [&](sax2_varsel_handler* state) {
    // A meta tag's end: its start was collected, not pushed. Once a unit has
    // started, "macro-list" is an ordinary element whose start was pushed.
    if ((state->mode == parse_mode::before_root || state->mode == parse_mode::root_started) &&
        equals(localname, "macro-list"))
      return;
    if (equals(localname, "unit")) {
      end_unit_tag(state, localname, prefix, URI);
      return;
    }
    state->stack.pop(state->context);
    if (state->stopped()) return;
    state->report(&varsel_callbacks::end_element, str(localname), str(prefix), str(URI));
  });
}

// Text before the root's first child element waits until the kind of the
// document is known.
void characters_first(void* ctx, const xmlChar* ch, int len) {
  on_event(ctx,
           [&](sax2_varsel_handler* state) { state->characters.append(str(ch), size_t(len)); });
}

void characters_root(void* ctx, const xmlChar* ch, int len) {
  forward(ctx, &varsel_callbacks::characters_root, str(ch), len);
}

void characters_unit(void* ctx, const xmlChar* ch, int len) {
  forward(ctx, &varsel_callbacks::characters_unit, str(ch), len);
}

void comment(void* ctx, const xmlChar* value) {
  forward(ctx, &varsel_callbacks::comment, str(value));
}

void cdata_block(void* ctx, const xmlChar* value, int len) {
  forward(ctx, &varsel_callbacks::cdata_block, str(value), len);
}

void processing_instruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  forward(ctx, &varsel_callbacks::processing_instruction, str(target), str(data));
}

// A document type declaration, reported by libxml2 as soon as its name and
// external identifiers are read, before any internal subset. Tessel never
// carries one, and honouring it would let a document declare entities that
// expand without bound (the parser runs without libxml2's size limits) or
// pull in outside files. The parse is refused before any of that happens.
void internal_subset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  sax2_varsel_handler* state = state_of(ctx);
  if (state == nullptr) return;
  state->fail(SAX2_VARSEL_DOCTYPE_REFUSED, XML_ERR_USER_STOP, refused_doctype_message);
}

}  // namespace

extern "C" xmlSAXHandler varsel_sax2_factory(void) {
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = start_document;
  sax.endDocument = end_document;
  sax.startElementNs = start_root;
  sax.endElementNs = end_element_ns;
  sax.characters = characters_first;
  sax.ignorableWhitespace = characters_first;
  sax.comment = comment;
  sax.cdataBlock = cdata_block;
  sax.processingInstruction = processing_instruction;
  sax.internalSubset = internal_subset;
  return sax;
}

extern "C" sax2_varsel_handler* sax2_varsel_handler_create(varsel_context* context) {
  sax2_varsel_handler* state = new (std::nothrow) sax2_varsel_handler;
  if (state != nullptr) {
    state->context = context;
    state->stack.observer = varsel_parse_observer_of(context);
  }
  return state;
}

extern "C" void sax2_varsel_handler_free(sax2_varsel_handler* state) {
  if (state == nullptr) return;
  // The context's stack points into the record: a failed parse never reached
  // end_document, so the fields are reset here as well.
  state->context->stack_size = 0;
  state->context->element_stack = nullptr;
  delete state;
}

extern "C" sax2_varsel_failure sax2_varsel_handler_failure(const sax2_varsel_handler* state) {
  return state != nullptr ? state->failure : SAX2_VARSEL_NO_FAILURE;
}
