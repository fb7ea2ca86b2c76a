// VarselHandler.hpp - object-oriented callback interface of the Varsel reader.
//
// A VarselHandler receives the events of one parse run by a VarselController:
// fourteen virtual operations that mirror the members of varsel_callbacks, each
// a no-op here, so a subclass overrides only what it needs. The controller's
// callback adapter keeps the handler's stack of open element names up to date
// before each operation. Reader layer; the handler borrows its controller and
// the encoding string, and owns only its stack.
#ifndef VANTOR_READER_VARSELHANDLER_HPP
#define VANTOR_READER_VARSELHANDLER_HPP

#include <string>
#include <vector>

#include "reader/varsel_controller.h"

class VarselController;

/// Receives the events of a parse. Strings are NUL-terminated unless noted;
/// prefix and URI arguments may be null; every pointer is valid only during
/// the call. An exception thrown by an operation stops the parse, which then
/// fails with SAXError.
class VarselHandler {
 public:
  VarselHandler() = default;
  virtual ~VarselHandler() = default;

  VarselHandler(const VarselHandler&) = default;
  VarselHandler& operator=(const VarselHandler&) = default;

  /// @name State kept by the controller's adapter
  /// @{
  void set_controller(VarselController* controller) { this->controller = controller; }
  /// The qualified names ("prefix:localname" or "localname") of the open
  /// elements, outermost first. During startElement and metaTag the last entry
  /// is the element itself; during endElement the ending element is gone.
  std::vector<std::string>& get_stack() { return stack; }
  const std::vector<std::string>& get_stack() const { return stack; }
  void set_encoding(const char* encoding) { this->encoding = encoding; }
  void set_is_archive(bool is_archive) { this->is_archive = is_archive; }

  /// The controller whose parse runs or last ran; null before the first.
  VarselController* get_controller() const { return controller; }
  /// The document's encoding; valid while the controller lives.
  const char* get_encoding() const { return encoding; }
  /// Whether the document is an archive of units; known before startRoot.
  bool get_is_archive() const { return is_archive; }
  /// @}

  /// @name Events, in the order of varsel_callbacks
  /// @{
  virtual void startDocument() {}
  virtual void endDocument() {}
  /// The root; for an archive the stack then holds the root's name.
  virtual void startRoot(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/,
                         int /*num_namespaces*/, const varsel_namespace* /*namespaces*/,
                         int /*num_attributes*/, const varsel_attribute* /*attributes*/) {}
  /// A unit; for a single-unit document it carries the root's data.
  virtual void startUnit(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/,
                         int /*num_namespaces*/, const varsel_namespace* /*namespaces*/,
                         int /*num_attributes*/, const varsel_attribute* /*attributes*/) {}
  /// Any other element inside a unit.
  virtual void startElement(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/,
                            int /*num_namespaces*/, const varsel_namespace* /*namespaces*/,
                            int /*num_attributes*/, const varsel_attribute* /*attributes*/) {}
  virtual void endRoot(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/) {}
  virtual void endUnit(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/) {}
  virtual void endElement(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/) {}
  /// Text of an archive's root outside every unit; not NUL-terminated.
  virtual void charactersRoot(const char* /*ch*/, int /*len*/) {}
  /// Text inside a unit; not NUL-terminated.
  virtual void charactersUnit(const char* /*ch*/, int /*len*/) {}
  /// A "macro-list" element ahead of the first unit.
  virtual void metaTag(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/,
                       int /*num_namespaces*/, const varsel_namespace* /*namespaces*/,
                       int /*num_attributes*/, const varsel_attribute* /*attributes*/) {}
  virtual void comment(const char* /*value*/) {}
  /// A CDATA section; not NUL-terminated.
  virtual void cdataBlock(const char* /*value*/, int /*len*/) {}
  virtual void processingInstruction(const char* /*target*/, const char* /*data*/) {}
  /// @}

 protected:
  VarselController* controller = nullptr;
  bool is_archive = false;
  std::vector<std::string> stack;
  const char* encoding = nullptr;
};

#endif  // VANTOR_READER_VARSELHANDLER_HPP
