// UnitSplitter.cpp - the byte scan that finds the ends of an archive's units.
#include "reader/UnitSplitter.hpp"

#include <cstring>

namespace {

// The scan walks the caller's buffer one token at a time and returns at each boundary, so the
// caller calls next again with the position it got back. The prolog phase lasts until the root's
// start tag is complete; from then on depth counts open elements, and a fall back to 1 means that
// a child of the root has closed. The helpers are stateless searches that answer in offsets, with
// npos for "not within these bytes", which next turns into a request for more bytes or, at the end
// of the input, into a final answer. The state kept between calls describes one document from its
// first byte.
constexpr std::size_t npos = std::string::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_name_end(char c) { return is_space(c) || c == '/' || c == '>'; }

// The first `literal` in bytes[from, size), as the offset of its first byte.
std::size_t find(const char* bytes, std::size_t size, std::size_t from, const char* literal) {
  const std::size_t length = std::strlen(literal);
  // Compared as a sum so that a `from` beyond `size` fails here too, before the unsigned
  // subtraction below could wrap. With size 10, from 9 and a three-byte literal, 10 < 12 gives
  // npos.
  if (size < from + length) return npos;
  const void* hit = memmem(bytes + from, size - from, literal, length);
  return hit != nullptr ? std::size_t(static_cast<const char*>(hit) - bytes) : npos;
}

bool starts(const char* bytes, std::size_t size, std::size_t at, const char* literal) {
  const std::size_t length = std::strlen(literal);
  // Needs at <= size, as the difference is unsigned. The length test comes first so that memcmp
  // stays within the bytes.
  return size - at >= length && std::memcmp(bytes + at, literal, length) == 0;
}

// The local name of a qualified name.
std::string local_part(const std::string& name) {
  const std::size_t colon = name.rfind(':');
  return colon == npos ? name : name.substr(colon + 1);
}

// Whether an XML declaration names no encoding or UTF-8.
bool declares_utf8(const std::string& declaration) {
  const std::size_t key = declaration.find("encoding");
  if (key == npos) return true;
  // Eight is the length of "encoding". From `encoding = 'utf-8'` the loop skips to the quote, and
  // the next quote of the same kind ends the name, which is upper-cased before the comparison.
  std::size_t at = key + 8;
  while (at < declaration.size() && (is_space(declaration[at]) || declaration[at] == '=')) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return false;
  const std::size_t close = declaration.find(declaration[at], at + 1);
  if (close == npos) return false;
  std::string name = declaration.substr(at + 1, close - at - 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name == "UTF-8" || name == "UTF8";
}

}  // namespace

// The bytes a start tag's scan stops at: the quotes of attribute values, its
// end, and markup no tag can hold.
struct TagStops {
  // Indexed by unsigned char, since a plain char may be negative for bytes above 0x7F.
  bool stop[256] = {};
  constexpr TagStops() {
    stop[static_cast<unsigned char>('"')] = true;
    stop[static_cast<unsigned char>('\'')] = true;
    stop[static_cast<unsigned char>('>')] = true;
    stop[static_cast<unsigned char>('<')] = true;
  }
};
constexpr TagStops tag_stops;

// Quoted values are jumped over whole, so `<a b=">">` ends at offset 9 and not at the '>' inside
// the value. When `bad` is set the result is the offset of the stray '<', not an end, so callers
// test the flag first.
std::size_t UnitSplitter::tag_end(const char* bytes, std::size_t size, std::size_t at, bool& empty,
                                  bool& bad) {
  empty = false;
  bad = false;
  for (std::size_t i = at + 1; i < size; ++i) {
    const char c = bytes[i];
    if (!tag_stops.stop[static_cast<unsigned char>(c)]) continue;
    if (c == '"' || c == '\'') {
      const void* close = std::memchr(bytes + i + 1, c, size - i - 1);
      if (close == nullptr) return npos;
      i = std::size_t(static_cast<const char*>(close) - bytes);
    } else if (c == '>') {
      // i is at least at + 1, so the byte before it belongs to the tag. A slash that ends a quoted
      // value is followed by its quote and does not count.
      empty = bytes[i - 1] == '/';
      return i + 1;
    } else {
      bad = true;  // '<'
      return i;
    }
  }
  return npos;
}

// The scanner's state machine, one case per phase of the document, in one loop over the
// bytes. It stays whole: every phase may stop for more bytes in the middle of a token and be
// taken up again at its start, and keeping the phases in one loop keeps that rule in one
// place (`incomplete`) and the scan free of calls per byte.
UnitSplitter::Step UnitSplitter::next(const char* bytes, std::size_t size, std::size_t& position,
                                      bool at_end) {
  // An incomplete token is taken up again from its start with more bytes;
  // at the end of the input the parse has the last word on it.
  const Step incomplete =
      at_end ? (phase == Phase::prolog ? Step::single : Step::give_up) : Step::more;
  while (position < size) {
    std::size_t at = position;
    if (phase == Phase::prolog) {
      if (at_start) {
        // at_start stays set while fewer than three bytes are there, so the byte order mark is
        // looked for again on the next call.
        if (size - at < 3 && !at_end) return Step::more;
        if (starts(bytes, size, at, "\xEF\xBB\xBF")) position = at += 3;
        at_start = false;
        continue;
      }
      if (is_space(bytes[at])) {
        ++position;
        continue;
      }
      if (bytes[at] != '<') return Step::single;
      // Four bytes tell "<!--" from other markup; a piece cut after "<!-" would otherwise be taken
      // for a declaration.
      if (size - at < 4) return incomplete;
      if (bytes[at + 1] == '?') {
        const std::size_t close = find(bytes, size, at + 2, "?>");
        if (close == npos) return incomplete;
        const std::string pi(bytes + at, close + 2 - at);
        // The blank at index 5 keeps targets such as "<?xml-stylesheet" out of the encoding check.
        if (pi.compare(0, 5, "<?xml") == 0 && pi.size() > 5 && is_space(pi[5]) &&
            !declares_utf8(pi))
          return Step::single;
        position = close + 2;
        continue;
      }
      if (bytes[at + 1] == '!') {
        if (!starts(bytes, size, at, "<!--")) return Step::single;
        // The search starts behind the opening, so the dashes of "<!-->" do not close their own
        // comment.
        const std::size_t close = find(bytes, size, at + 4, "-->");
        if (close == npos) return incomplete;
        position = close + 3;
        continue;
      }
      if (bytes[at + 1] == '/' || is_name_end(bytes[at + 1])) return Step::single;
      bool empty = false, bad = false;
      const std::size_t end = tag_end(bytes, size, at, empty, bad);
      if (end == npos) return incomplete;
      // An empty root has no units to split.
      if (bad || empty) return Step::single;
      std::size_t name_end = at + 1;
      while (!is_name_end(bytes[name_end])) ++name_end;
      root.assign(bytes + at + 1, name_end - at - 1);
      phase = Phase::content;
      depth = 1;
      position = end;
      return Step::root_started;
    }

    // Inside the root: text up to the next markup.
    const void* lt = std::memchr(bytes + at, '<', size - at);
    if (lt == nullptr) {
      position = size;
      return at_end ? Step::give_up : Step::more;
    }
    // Text before the '<' is consumed at once and is not scanned again when more bytes are needed.
    position = at = std::size_t(static_cast<const char*>(lt) - bytes);
    if (size - at < 9) {
      // Enough for "<![CDATA[", unless the input ends sooner.
      if (!at_end) return Step::more;
    }
    // The '\0' stands for an input that ends right after '<'.
    const char kind = size - at > 1 ? bytes[at + 1] : '\0';
    if (kind == '!') {
      std::size_t close;
      if (starts(bytes, size, at, "<!--")) {
        close = find(bytes, size, at + 4, "-->");
        if (close == npos) return incomplete;
        position = close + 3;
      } else if (starts(bytes, size, at, "<![CDATA[")) {
        close = find(bytes, size, at + 9, "]]>");
        if (close == npos) return incomplete;
        position = close + 3;
      } else {
        return Step::give_up;
      }
      continue;
    }
    if (kind == '?') {
      const std::size_t close = find(bytes, size, at + 2, "?>");
      if (close == npos) return incomplete;
      position = close + 2;
      continue;
    }
    if (kind == '/') {
      const void* gt = std::memchr(bytes + at, '>', size - at);
      if (gt == nullptr) return incomplete;
      const std::size_t end = std::size_t(static_cast<const char*>(gt) - bytes) + 1;
      // Counted only once the '>' is found, so a retry with more bytes does not lower depth twice.
      --depth;
      if (depth <= 0) return Step::give_up;  // the root's end: the rest is the parse's
      position = end;
      if (depth == 1) {
        if (!first_child_seen) continue;  // a meta tag
        std::size_t name_end = at + 2;
        while (name_end < end && !is_name_end(bytes[name_end])) ++name_end;
        if (local_part(std::string(bytes + at + 2, name_end - at - 2)) != "unit")
          return Step::give_up;
        return Step::unit_ended;
      }
      continue;
    }
    if (kind == '\0' || is_name_end(kind)) return Step::give_up;
    bool empty = false, bad = false;
    const std::size_t end = tag_end(bytes, size, at, empty, bad);
    if (end == npos) return incomplete;
    if (bad) return Step::give_up;
    if (depth == 1) {
      std::size_t name_end = at + 1;
      while (!is_name_end(bytes[name_end])) ++name_end;
      const std::string local = local_part(std::string(bytes + at + 1, name_end - at - 1));
      // Macro lists ahead of the first unit are passed over. The first other child decides whether
      // this is an archive; after that, a child that is not a unit stops the splitting.
      if (!first_child_seen && local != "macro-list") {
        first_child_seen = true;
        if (local != "unit") return Step::single;
      } else if (first_child_seen && local != "unit") {
        return Step::give_up;
      }
      if (empty && first_child_seen) {
        position = end;  // an empty unit ends where it starts
        return Step::unit_ended;
      }
    }
    // An empty element closes in its own tag and leaves depth as it was.
    if (!empty) ++depth;
    position = end;
  }
  return at_end ? (phase == Phase::prolog ? Step::single : Step::give_up) : Step::more;
}
