// LibrarySummaries.cpp - the parser of summary lines and the named effects.
#include "wholeprogram/LibrarySummaries.hpp"

#include <cctype>

namespace VantorAnalysis {
namespace {

// Parses the small text language that describes what library functions do to pointers, and turns
// named effects into the same records. ReadSummaries feeds lines to ParseSummaryLine, which splits
// off name and arity and hands each piece between semicolons to ParseEffect; that in turn relies
// on ParseCall and ParseValue. Failure travels back as false with a message in `error`, to which
// ReadSummaries adds the line number. SummaryOfEffect goes through the same parser with built-in
// text, so both routes yield the same form.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool IsIdentifier(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

/// `$N` at the start of `text`; the rest is left in `text`.
bool ReadArgument(std::string_view& text, std::size_t& index) {
  if (text.size() < 2 || text[0] != '$' || !std::isdigit(static_cast<unsigned char>(text[1])))
    return false;
  index = 0;
  std::size_t i = 1;
  // Stops at the first character that is not a digit, so `$12.*` gives index 12 and leaves `.*`
  // for the caller to judge.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    index = index * 10 + static_cast<std::size_t>(text[i] - '0');
  text.remove_prefix(i);
  return true;
}

// The reserved words are tested before identifiers, so a static named `new`, `ret`, `world` or `_`
// cannot be written plainly. On failure `value` may already be partly filled.
bool ParseValue(std::string_view text, SummaryValue& value, std::string& error) {
  text = Trim(text);
  using K = SummaryValue::Kind;
  if (text == "_") return value.kind = K::None, true;
  if (text == "new") return value.kind = K::New, true;
  if (text == "world") return value.kind = K::World, true;
  if (text == "ret") return value.kind = K::Result, true;
  const bool pointee = !text.empty() && text.front() == '*';
  if (pointee) text.remove_prefix(1);
  if (!text.empty() && text.front() == '$') {
    if (!ReadArgument(text, value.argument)) {
      error = "'$' needs an argument number";
      return false;
    }
    const bool cells = text == ".*";
    if (!text.empty() && !cells) {
      error = "unexpected '" + std::string(text) + "' after an argument";
      return false;
    }
    // The prefix and suffix combine into four kinds: `$1` is Argument, `*$1` Pointee, `$1.*` Cells
    // and `*$1.*` CellContents.
    value.kind =
        cells ? (pointee ? K::CellContents : K::Cells) : (pointee ? K::Pointee : K::Argument);
    return true;
  }
  const bool address = !pointee && !text.empty() && text.front() == '&';
  if (address) text.remove_prefix(1);
  // A star is accepted only before an argument, so `*name` fails here even though `name` alone is
  // valid.
  if (pointee || !IsIdentifier(text)) {
    error = "not a value: '" + std::string(text) + "'";
    return false;
  }
  value.kind = address ? K::StaticAddress : K::Static;
  value.name = std::string(text);
  return true;
}

// Splits at the first `(` and needs `)` as the last character. The called function goes into
// `effect.source`, leaving `effect.target` for ParseEffect to fill when the call's result is
// assigned.
bool ParseCall(std::string_view text, SummaryEffect& effect, std::string& error) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos || text.back() != ')') {
    error = "a call is written 'call VALUE(VALUE, ...)'";
    return false;
  }
  effect.kind = SummaryEffect::Kind::Call;
  if (!ParseValue(text.substr(0, open), effect.source, error)) return false;
  std::string_view list = Trim(text.substr(open + 1, text.size() - open - 2));
  // An empty list, as in `call $0()`, adds no arguments. An empty piece between two commas reaches
  // ParseValue and fails.
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    SummaryValue argument;
    if (!ParseValue(list.substr(0, comma), argument, error)) return false;
    effect.arguments.push_back(argument);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

// The keyword forms are recognised before the search for `=`, and each keyword includes its
// trailing space, so a static whose name merely begins with `copy` still parses as an assignment
// target.
bool ParseEffect(std::string_view text, SummaryEffect& effect, std::string& error) {
  text = Trim(text);
  if (text.compare(0, 5, "call ") == 0) return ParseCall(Trim(text.substr(5)), effect, error);
  if (text.compare(0, 5, "copy ") == 0) {
    std::string_view rest = Trim(text.substr(5));
    const std::size_t space = rest.find(' ');
    effect.kind = SummaryEffect::Kind::Copy;
    // The first space separates the operands: `$0 $1` gives target 0 and source 1. Any failure in
    // this condition, including one ParseValue has described, is reported with the general message
    // below.
    if (space == std::string_view::npos ||
        !ParseValue(rest.substr(0, space), effect.target, error) ||
        !ParseValue(rest.substr(space + 1), effect.source, error) ||
        effect.target.kind != SummaryValue::Kind::Argument ||
        effect.source.kind != SummaryValue::Kind::Argument) {
      error = "a copy is written 'copy $D $S'";
      return false;
    }
    return true;
  }
  const bool print = text.compare(0, 6, "print ") == 0;
  if (print || text.compare(0, 5, "scan ") == 0) {
    const char* form = print ? "a format is written 'print $F $A' or 'print $F *$A'"
                             : "a format is written 'scan $F $A' or 'scan $F *$A'";
    std::string_view rest = Trim(text.substr(print ? 6 : 5));
    const std::size_t space = rest.find(' ');
    effect.kind = print ? SummaryEffect::Kind::Print : SummaryEffect::Kind::Scan;
    // The format argument is kept in `target` and the argument after it in `source`, which may
    // also be a pointee, as in `print $1 *$2`.
    if (space == std::string_view::npos ||
        !ParseValue(rest.substr(0, space), effect.target, error) ||
        !ParseValue(rest.substr(space + 1), effect.source, error) ||
        effect.target.kind != SummaryValue::Kind::Argument ||
        (effect.source.kind != SummaryValue::Kind::Argument &&
         effect.source.kind != SummaryValue::Kind::Pointee)) {
      error = form;
      return false;
    }
    return true;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    error = "not an effect: '" + std::string(text) + "'";
    return false;
  }
  const std::string_view value = Trim(text.substr(equals + 1));
  if (value.compare(0, 5, "call ") == 0) {
    // TARGET = call F(...): what the function called returns goes to TARGET.
    if (!ParseCall(Trim(value.substr(5)), effect, error)) return false;
  } else {
    effect.kind = SummaryEffect::Kind::Assign;
    if (!ParseValue(value, effect.source, error)) return false;
  }
  // The target is parsed last, after the right side has set the effect's kind and source;
  // ParseCall leaves the target alone.
  if (!ParseValue(text.substr(0, equals), effect.target, error)) return false;
  using K = SummaryValue::Kind;
  // A target must be something that can be written to. `*$0 = $1` passes, while `$0 = $1` is
  // refused because a bare argument is only a value.
  const K target = effect.target.kind;
  if (target != K::Result && target != K::Pointee && target != K::CellContents &&
      target != K::Static && target != K::World) {
    error = "cannot assign to '" + std::string(Trim(text.substr(0, equals))) + "'";
    return false;
  }
  if (effect.source.kind == K::Result) {
    error = "'ret' is a target only";
    return false;
  }
  return true;
}

// `2+` means two parameters and variadic, `macro` is stored as -1, and a lone `+` fails because no
// digits remain.
bool ParseArity(std::string_view text, LibrarySummary& summary) {
  if (text == "macro") return summary.parameters = -1, true;
  summary.variadic = !text.empty() && text.back() == '+';
  if (summary.variadic) text.remove_suffix(1);
  if (text.empty()) return false;
  int count = 0;
  for (char c : text) {
    // The limit is tested before each multiplication, so `count` cannot overflow: 649 is accepted,
    // but 650 stops when its third digit finds 65.
    if (!std::isdigit(static_cast<unsigned char>(c)) || count > 64) return false;
    count = count * 10 + (c - '0');
  }
  summary.parameters = count;
  return true;
}

}  // namespace

// A blank or comment-only line succeeds with an empty name, which is how callers tell it from a
// real entry. For example, `f 2 copy $0 $1; ret = $0` gives two parameters and two effects.
bool ParseSummaryLine(std::string_view line, LibrarySummary& summary, std::string& error) {
  summary = LibrarySummary();
  line = Trim(line.substr(0, line.find('#')));
  if (line.empty()) return true;
  const std::size_t nameEnd = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, nameEnd);
  if (!IsIdentifier(name)) {
    error = "not a function name: '" + std::string(name) + "'";
    return false;
  }
  std::string_view rest = nameEnd == std::string_view::npos ? "" : Trim(line.substr(nameEnd));
  const std::size_t arityEnd = rest.find_first_of(" \t");
  if (!ParseArity(rest.substr(0, arityEnd), summary)) {
    error = "expected the number of parameters (N, N+ or macro) after '" + std::string(name) + "'";
    return false;
  }
  rest = arityEnd == std::string_view::npos ? "" : Trim(rest.substr(arityEnd));
  if (rest.empty()) {
    error = "no effect for '" + std::string(name) + "' (write 'none' for none)";
    return false;
  }
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view text = Trim(rest.substr(0, semicolon));
    // `none` adds no effect, yet it satisfies the check above that something follows the arity.
    if (text != "none") {
      SummaryEffect effect;
      if (!ParseEffect(text, effect, error)) return false;
      summary.effects.push_back(std::move(effect));
    }
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  // The name is set only after every effect has parsed, so a failed line leaves it empty.
  summary.name = std::string(name);
  return true;
}

// A later line for the same name replaces the earlier entry, including one already in the map. On
// failure, the entries read before the bad line stay in `summaries`.
bool ReadSummaries(std::istream& in, std::map<std::string, LibrarySummary>& summaries,
                   std::string& error) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    LibrarySummary summary;
    if (!ParseSummaryLine(line, summary, error)) {
      error = std::to_string(number) + ": " + error;
      return false;
    }
    if (!summary.name.empty()) summaries[summary.name] = std::move(summary);
  }
  return true;
}

// Returns a pointer into the table rather than a copy, or null when the name has no entry.
const LibrarySummary* LibrarySummaryOf(std::string_view name) {
  const std::map<std::string, LibrarySummary>& table = LibraryTable();
  const auto found = table.find(std::string(name));
  return found != table.end() ? &found->second : nullptr;
}

// Matching is exact and case-sensitive; other words give Unknown.
LibraryEffect LibraryEffectNamed(std::string_view name) {
  if (name == "alloc") return LibraryEffect::Allocates;
  if (name == "realloc") return LibraryEffect::Reallocates;
  if (name == "copy") return LibraryEffect::CopiesMemory;
  if (name == "first") return LibraryEffect::ReturnsFirst;
  if (name == "none") return LibraryEffect::NoPointerEffect;
  return LibraryEffect::Unknown;
}

LibrarySummary SummaryOfEffect(const std::string& name, LibraryEffect effect) {
  const char* effects = "none";
  switch (effect) {
    case LibraryEffect::Allocates:
      effects = "ret = new";
      break;
    case LibraryEffect::Reallocates:
      // Both effects assign to the result, so it may be either the new object or the block passed
      // in.
      effects = "ret = new; ret = $0";
      break;
    case LibraryEffect::CopiesMemory:
      effects = "copy $0 $1; ret = $0";
      break;
    case LibraryEffect::ReturnsFirst:
      effects = "ret = $0";
      break;
    case LibraryEffect::NoPointerEffect:
    // Unknown keeps the initial `none`, so its summary has no effects, just like NoPointerEffect.
    case LibraryEffect::Unknown:
      break;
  }
  LibrarySummary summary;
  std::string error;
  // `f` is a placeholder that satisfies the parser's name check and is replaced below, so `name`
  // itself is not checked. `0+` declares no fixed parameters and a variadic rest.
  ParseSummaryLine(std::string("f 0+ ") + effects, summary, error);
  summary.name = name;
  return summary;
}

}  // namespace VantorAnalysis
