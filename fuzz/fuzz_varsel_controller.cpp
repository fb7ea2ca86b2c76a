// fuzz_varsel_controller.cpp - fuzz target: the reader's C++ facade over a document text.
//
// Parses the input through `VarselController(const std::string&)` with a handler that
// overrides all fourteen operations, reads every argument and the adapter's element stack,
// and follows a schedule derived from the input: at some events it switches one kind of
// report off or on again through the controller's `enable_*` switches, and once it may
// throw, which the parse must turn into SAXError without leaking. Checked as well: during
// startUnit, startElement and metaTag the stack ends with the element's qualified name, and
// the stack is empty when the document ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzChecks.hpp"
#include "reader/VarselController.hpp"
#include "reader/VarselHandler.hpp"

namespace {

struct Thrown {};

class TouchingHandler : public VarselHandler {
 public:
  explicit TouchingHandler(std::uint64_t schedule, std::size_t throwAt)
      : schedule(schedule), throwAt(throwAt) {}

  void startDocument() override { Event(); }
  void endDocument() override {
    FUZZ_CHECK(get_stack().empty());
    Event();
  }
  void startRoot(const char* localname, const char* prefix, const char* uri, int nsCount,
                 const varsel_namespace* ns, int attrCount,
                 const varsel_attribute* attrs) override {
    Start(localname, prefix, uri, nsCount, ns, attrCount, attrs, false);
  }
  void startUnit(const char* localname, const char* prefix, const char* uri, int nsCount,
                 const varsel_namespace* ns, int attrCount,
                 const varsel_attribute* attrs) override {
    Start(localname, prefix, uri, nsCount, ns, attrCount, attrs, true);
  }
  void startElement(const char* localname, const char* prefix, const char* uri, int nsCount,
                    const varsel_namespace* ns, int attrCount,
                    const varsel_attribute* attrs) override {
    Start(localname, prefix, uri, nsCount, ns, attrCount, attrs, true);
  }
  void metaTag(const char* localname, const char* prefix, const char* uri, int nsCount,
               const varsel_namespace* ns, int attrCount, const varsel_attribute* attrs) override {
    Start(localname, prefix, uri, nsCount, ns, attrCount, attrs, true);
  }
  void endRoot(const char* localname, const char* prefix, const char* uri) override {
    End(localname, prefix, uri);
  }
  void endUnit(const char* localname, const char* prefix, const char* uri) override {
    End(localname, prefix, uri);
  }
  void endElement(const char* localname, const char* prefix, const char* uri) override {
    End(localname, prefix, uri);
  }
  void charactersRoot(const char* ch, int len) override { Text(ch, len); }
  void charactersUnit(const char* ch, int len) override { Text(ch, len); }
  void cdataBlock(const char* ch, int len) override { Text(ch, len); }
  void comment(const char* value) override {
    fuzz::TouchString(value);
    Event();
  }
  void processingInstruction(const char* target, const char* data) override {
    fuzz::TouchString(target);
    fuzz::TouchString(data);
    Event();
  }

 private:
  static std::string Qualified(const char* prefix, const char* localname) {
    return prefix ? std::string(prefix) + ":" + localname : std::string(localname);
  }

  void Start(const char* localname, const char* prefix, const char* uri, int nsCount,
             const varsel_namespace* ns, int attrCount, const varsel_attribute* attrs,
             bool ownNameOnStack) {
    fuzz::TouchName(localname, prefix, uri);
    FUZZ_CHECK(nsCount >= 0 && attrCount >= 0);
    for (int i = 0; i < nsCount; ++i) {
      fuzz::TouchString(ns[i].prefix);
      fuzz::TouchString(ns[i].uri);
    }
    for (int i = 0; i < attrCount; ++i) {
      fuzz::TouchString(attrs[i].localname);
      fuzz::TouchString(attrs[i].prefix);
      fuzz::TouchString(attrs[i].uri);
      fuzz::TouchString(attrs[i].value);
    }
    // A single-unit root is reported by startRoot before anything is pushed, and again as
    // the unit with its name pushed; an archive root is pushed before startRoot.
    if (ownNameOnStack) {
      FUZZ_CHECK(!get_stack().empty());
      FUZZ_CHECK(get_stack().back() == Qualified(prefix, localname));
    }
    Event();
  }

  void End(const char* localname, const char* prefix, const char* uri) {
    fuzz::TouchName(localname, prefix, uri);
    Event();
  }

  void Text(const char* ch, int len) {
    fuzz::TouchText(ch, len);
    Event();
  }

  // Every event: read the stack and the encoding, then follow the schedule.
  void Event() {
    for (const std::string& name : get_stack()) fuzz::TouchBytes(name.data(), long(name.size()));
    fuzz::TouchString(get_encoding());
    FUZZ_CHECK(get_controller() != nullptr);
    ++events;
    if (events == throwAt) throw Thrown{};
    // Two schedule bits per event decide whether a switch flips, four which one.
    std::uint64_t bits = schedule >> ((events * 6) % 58);
    if ((bits & 3) == 0) Flip(static_cast<int>((bits >> 2) % 14));
  }

  void Flip(int which) {
    VarselController& c = *get_controller();
    bool on = (enabled ^= (1u << which)) & (1u << which);
    switch (which) {
      case 0:
        c.enable_startDocument(on);
        break;
      case 1:
        c.enable_endDocument(on);
        break;
      case 2:
        c.enable_startRoot(on);
        break;
      case 3:
        c.enable_startUnit(on);
        break;
      case 4:
        c.enable_startElement(on);
        break;
      case 5:
        c.enable_endRoot(on);
        break;
      case 6:
        c.enable_endUnit(on);
        break;
      case 7:
        c.enable_endElement(on);
        break;
      case 8:
        c.enable_charactersRoot(on);
        break;
      case 9:
        c.enable_charactersUnit(on);
        break;
      case 10:
        c.enable_metaTag(on);
        break;
      case 11:
        c.enable_comment(on);
        break;
      case 12:
        c.enable_cdataBlock(on);
        break;
      default:
        c.enable_processingInstruction(on);
        break;
    }
  }

  std::uint64_t schedule;
  std::size_t throwAt;
  std::size_t events = 0;
  unsigned enabled = (1u << 14) - 1;  // every report starts switched on
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), data ? size : 0);
  std::uint64_t schedule = 0x9E3779B97F4A7C15ull ^ size;
  for (std::size_t i = 0; i < size; ++i) schedule = (schedule ^ data[i]) * 0x100000001B3ull;

  // Parse once following the switch schedule, once also throwing at some event.
  for (std::size_t throwAt : {std::size_t(0), std::size_t(1 + schedule % 64)}) {
    try {
      VarselController controller(text);
      TouchingHandler handler(schedule, throwAt);
      try {
        controller.parse(&handler);
      } catch (const SAXError& error) {
        FUZZ_CHECK(error.what() != nullptr);
        fuzz::TouchString(error.what());
      }
      // The switches must be harmless once the parse is over.
      controller.enable_startElement(false);
      controller.enable_charactersUnit(true);
    } catch (const std::string& missing) {
      FUZZ_CHECK(text.empty());
      FUZZ_CHECK(missing == "File does not exist");
    }
  }
  return 0;
}
