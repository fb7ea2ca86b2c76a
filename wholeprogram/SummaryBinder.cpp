// SummaryBinder.cpp - turns the summary of a function without a body into constraints.
#include "wholeprogram/SummaryBinder.hpp"

namespace VantorAnalysis {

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
    }
  }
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
