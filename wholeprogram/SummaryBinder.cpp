// SummaryBinder.cpp - turns the summary of a function without a body into constraints.
#include "wholeprogram/SummaryBinder.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace VantorAnalysis {
namespace {

/// The arguments a printf format (scanf's with `scan`) converts with %p, by
/// their position after the format; false for a format that numbers its
/// arguments (`%1$p`), which is not followed.
bool PointerConversions(std::string_view format, bool scan, std::vector<std::size_t>& out) {
  std::size_t argument = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i < format.size() && format[i] == '%') continue;
    // scanf's `%*d` reads and assigns nothing.
    bool assigned = true;
    if (scan && i < format.size() && format[i] == '*') {
      assigned = false;
      ++i;
    }
    // Flags, width, precision and length; printf's `*` takes an argument.
    for (; i < format.size() && std::strchr("-+ #'I0123456789.*hljztLqm", format[i]); ++i)
      if (format[i] == '*' && !scan) ++argument;
    if (i >= format.size()) break;
    const char conversion = format[i];
    if (conversion == '$') return false;
    if (scan && conversion == '[') {
      // %[set]: a ']' right after '[' or '[^' belongs to the set.
      std::size_t end = i + 1;
      if (end < format.size() && format[end] == '^') ++end;
      if (end < format.size() && format[end] == ']') ++end;
      while (end < format.size() && format[end] != ']') ++end;
      i = end;
    }
    if (!assigned) continue;
    if (conversion == 'p') out.push_back(argument);
    ++argument;
  }
  return true;
}

}  // namespace

NodeId SummaryBinder::Argument(const CallSite& site, std::size_t index) {
  return index < site.arguments.size() ? site.arguments[index].value : kNoNode;
}

NodeId SummaryBinder::StaticObject(const std::string& name) {
  auto [entry, inserted] = statics_.try_emplace(name, kNoNode);
  if (inserted) entry->second = memory_.AddObject(ObjectKind::Variable, "static@" + name, "", 0);
  return entry->second;
}

void SummaryBinder::Apply(const LibrarySummary& summary, const CallSite& site,
                          const std::function<NodeId()>& heap, std::vector<SummaryCall>& calls) {
  for (const SummaryEffect& effect : summary.effects) {
    switch (effect.kind) {
      case SummaryEffect::Kind::Assign:
        Write(effect.target, Read(effect.source, site, heap), site);
        break;
      case SummaryEffect::Kind::Copy:
        Copy(site, effect.target.argument, effect.source.argument);
        break;
      case SummaryEffect::Kind::Call: {
        SummaryCall call;
        call.callee = Read(effect.source, site, heap);
        if (call.callee == kNoNode) break;
        for (const SummaryValue& argument : effect.arguments)
          call.arguments.push_back(Read(argument, site, heap));
        call.result = memory_.Temporary();
        Write(effect.target, call.result, site);
        calls.push_back(std::move(call));
        break;
      }
      case SummaryEffect::Kind::Print:
      case SummaryEffect::Kind::Scan:
        Formatted(effect, site, heap);
        break;
    }
  }
}

void SummaryBinder::Formatted(const SummaryEffect& effect, const CallSite& site,
                              const std::function<NodeId()>& heap) {
  // A pointer printed as text may be read back by anyone: it escapes, and
  // one read as text may be any escaped object. Without the world there is
  // nothing to do.
  if (!memory_.EscapeModel()) return;
  const bool scan = effect.kind == SummaryEffect::Kind::Scan;
  const std::size_t format = effect.target.argument;
  std::vector<std::size_t> pointers;
  const auto literal = site.literals.find(format);
  const bool known =
      literal != site.literals.end() && PointerConversions(literal->second, scan, pointers);
  if (known && pointers.empty()) return;
  auto pass = [this, scan](NodeId value) {
    if (value == kNoNode) return;
    if (scan)
      graph_.AddStore(value, memory_.World());
    else
      memory_.Escape(value);
  };
  if (effect.source.kind == SummaryValue::Kind::Pointee) {
    // A va_list: its arguments are not told apart.
    pass(Read(effect.source, site, heap));
    return;
  }
  const std::size_t first = effect.source.argument;
  for (std::size_t at = first; at < site.arguments.size(); ++at)
    if (!known || std::find(pointers.begin(), pointers.end(), at - first) != pointers.end())
      pass(site.arguments[at].value);
}

NodeId SummaryBinder::Read(const SummaryValue& value, const CallSite& site,
                           const std::function<NodeId()>& heap) {
  using K = SummaryValue::Kind;
  const NodeId argument = Argument(site, value.argument);
  switch (value.kind) {
    case K::None:
    case K::Result:
      return kNoNode;
    case K::Argument:
      return argument;
    case K::Pointee:
    case K::Cells:
    case K::CellContents: {
      if (argument == kNoNode) return kNoNode;
      NodeId cells = argument;
      if (value.kind != K::Pointee) {
        cells = memory_.Temporary();
        graph_.AddWholeObjects(cells, argument);
        if (value.kind == K::Cells) return cells;
      }
      const NodeId loaded = memory_.Temporary();
      graph_.AddLoad(loaded, cells);
      return loaded;
    }
    case K::New: {
      const NodeId address = memory_.Temporary();
      graph_.AddAddressOf(address, heap());
      return address;
    }
    case K::World:
      return memory_.World();
    case K::StaticAddress:
      return memory_.AddressOfObject(StaticObject(value.name));
    case K::Static:
      return StaticObject(value.name);
  }
  return kNoNode;
}

void SummaryBinder::Write(const SummaryValue& target, NodeId value, const CallSite& site) {
  if (value == kNoNode) return;
  using K = SummaryValue::Kind;
  const NodeId argument = Argument(site, target.argument);
  switch (target.kind) {
    case K::Result:
      if (site.resultValue != kNoNode) graph_.AddCopy(site.resultValue, value);
      return;
    case K::Pointee:
      if (argument != kNoNode) graph_.AddStore(argument, value);
      return;
    case K::CellContents:
      if (argument != kNoNode) {
        const NodeId cells = memory_.Temporary();
        graph_.AddWholeObjects(cells, argument);
        graph_.AddStore(cells, value);
      }
      return;
    case K::Static:
      graph_.AddCopy(StaticObject(target.name), value);
      return;
    case K::World:
      memory_.Escape(value);
      return;
    default:
      return;  // the parser accepts no other target
  }
}

void SummaryBinder::Copy(const CallSite& site, std::size_t to, std::size_t from) {
  const NodeId target = Argument(site, to);
  const NodeId source = Argument(site, from);
  if (target == kNoNode || source == kNoNode) return;
  const NodeId moved = memory_.Temporary();
  graph_.AddLoad(moved, source);
  graph_.AddStore(target, moved);
  // Records are copied field by field, as the source's type gives them.
  const std::string& record = !site.arguments[from].record.empty() ? site.arguments[from].record
                                                                   : site.arguments[to].record;
  if (!record.empty()) {
    memory_.CopyRecord(target, source, record);
    return;
  }
  // A type the analysis does not know: any cell may land in any.
  const NodeId fromCells = memory_.Temporary();
  const NodeId toCells = memory_.Temporary();
  const NodeId cells = memory_.Temporary();
  graph_.AddWholeObjects(fromCells, source);
  graph_.AddWholeObjects(toCells, target);
  graph_.AddLoad(cells, fromCells);
  graph_.AddStore(toCells, cells);
}

}  // namespace VantorAnalysis
