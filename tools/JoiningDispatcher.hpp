// JoiningDispatcher.hpp - one event dispatcher fed by several documents in turn.
//
// The driver walks several Tessel documents as if they were one archive of
// all their units. A JoiningDispatcher is the ordinary VarselEventDispatcher
// with one addition: it is told, before each document, whether that document
// is the first and whether it is the last of the walk, and it lets through the
// start of the document and of its root only for the first, their ends only
// for the last. The policies therefore see one document and one root holding
// the units of every input in turn, as they would in a single archive. With
// one document (first and last) every event passes: it is the plain
// dispatcher. Tools layer, on top of the dispatch layer; owns what its base
// owns.
#ifndef VANTOR_TOOLS_JOININGDISPATCHER_HPP
#define VANTOR_TOOLS_JOININGDISPATCHER_HPP

#include <initializer_list>

#include "dispatch/VarselEventDispatcher.hpp"

namespace VantorDriver {

class JoiningDispatcher : public VarselEventDispatch::VarselEventDispatcher<> {
 public:
  using Base = VarselEventDispatch::VarselEventDispatcher<>;

  JoiningDispatcher(std::initializer_list<VarselEventDispatch::EventListener*> listeners,
                    bool writerEnabled = false)
      : Base(listeners, writerEnabled) {}

  /// Places the next document in the walk. Until the first call the
  /// dispatcher passes everything, as for a walk of one document.
  void SetPosition(bool first, bool last) {
    opensRoot = first;
    closesRoot = last;
  }

  void startDocument() override {
    if (opensRoot) Base::startDocument();
  }

  void endDocument() override {
    if (closesRoot) Base::endDocument();
  }

  void startRoot(const char* localname, const char* prefix, const char* URI, int num_namespaces,
                 const varsel_namespace* namespaces, int num_attributes,
                 const varsel_attribute* attributes) override {
    if (opensRoot)
      Base::startRoot(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                      attributes);
  }

  void endRoot(const char* localname, const char* prefix, const char* URI) override {
    if (closesRoot) Base::endRoot(localname, prefix, URI);
  }

 private:
  bool opensRoot = true;
  bool closesRoot = true;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_JOININGDISPATCHER_HPP
