// bench/AdversarialGenerator.hpp - documents that stress the points-to propagation.
//
// Each mode writes one single-unit C document built to push one cost of the analysis to
// its worst case, sized by a count:
//   chain      a long assignment chain a0 = a1; a1 = a2; ... whose names sort along it;
//   chain-rev  the same chain with names sorting against it;
//   ring       one long assignment cycle, every pointer also taking an address;
//   cycles     many dense cliques in which every pointer is assigned from every other;
//   samename   thousands of scopes, nested `depth` deep, all declaring the same names;
//   wideargs   calls with very wide argument lists to one very wide function.
// Written straight into an OutputSink; memory is constant except for the names of one
// statement. The generator borrows the sink.
#ifndef VANTOR_BENCH_ADVERSARIALGENERATOR_HPP
#define VANTOR_BENCH_ADVERSARIALGENERATOR_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/OutputSink.hpp"
#include "bench/TesselWriter.hpp"

namespace vantor::bench {

struct AdversarialOptions {
  enum class Mode { Chain, ChainReverse, Ring, Cycles, SameName, WideArgs };

  Mode mode = Mode::Chain;
  /// chain, chain-rev, ring: pointers in the chain; cycles: pointers per clique;
  /// samename: scopes in all; wideargs: arguments per call.
  std::uint64_t count = 1000;
  /// cycles: number of cliques; samename: nesting depth of the scopes; wideargs: calls.
  std::uint64_t extent = 16;
  bool positions = true;
};

/// Parses a mode name as written on the command line; false for an unknown name.
bool ParseAdversarialMode(std::string_view text, AdversarialOptions::Mode& mode);

class AdversarialGenerator {
 public:
  AdversarialGenerator(const AdversarialOptions& options, OutputSink& sink);

  /// Writes the whole document. Returns false when the sink failed.
  bool Generate();

 private:
  void OpenFunction(std::string_view name);
  void CloseFunction();
  void Chain(bool reverse);
  void Ring();
  void Cycles();
  void SameName();
  void WideArgs();

  /// `prefix` followed by `index` zero-padded to `width` digits, so names sort by index.
  const std::string& Numbered(std::string& buffer, std::string_view prefix, std::uint64_t index,
                              unsigned width);

  AdversarialOptions options_;
  OutputSink& sink_;
  TesselWriter out_;
  std::string left_, right_;
};

}  // namespace vantor::bench

#endif  // VANTOR_BENCH_ADVERSARIALGENERATOR_HPP
