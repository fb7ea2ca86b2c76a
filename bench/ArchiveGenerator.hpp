// bench/ArchiveGenerator.hpp - generates large, realistic Tessel archives.
//
// An archive of many C and C++ units: structs and classes with pointer members and
// methods, globals, prototypes, functions whose bodies declare pointers and references,
// take addresses, copy pointers, call other functions of the archive with addresses and
// pointers as arguments, and nest if/while/for blocks; on request also code that moves
// pointers through memory, the heap and function pointers. The document is written unit by
// unit straight into an OutputSink until it reaches the requested size, so time is linear
// in the size and memory is constant. Every unit is drawn from its own random stream
// derived from (seed, unit number): the same parameters give the same bytes, and a smaller
// archive is a prefix (by units) of a larger one with the same seed.
//
// The names used are drawn from bounded pools (function, class and global names), so the
// number of distinct names does not grow with the document. The generator borrows the
// sink; it owns only the pools.
#ifndef VANTOR_BENCH_ARCHIVEGENERATOR_HPP
#define VANTOR_BENCH_ARCHIVEGENERATOR_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "bench/OutputSink.hpp"
#include "bench/Random.hpp"
#include "bench/TesselWriter.hpp"

namespace vantor::bench {

struct ArchiveOptions {
  enum class Languages { Mixed, C, Cpp };

  /// The archive stops after the first unit that reaches this many bytes.
  std::uint64_t targetBytes = 10'000'000;
  /// Stops after this many units even when the size is not reached; 0 means no limit.
  std::uint64_t maxUnits = 0;
  std::uint64_t seed = 1;
  bool positions = true;
  Languages languages = Languages::Mixed;
  /// Sizes of the name pools.
  std::uint32_t functionNames = 2048;
  std::uint32_t classNames = 256;
  std::uint32_t globalNames = 64;
  /// Adds to every unit C code that moves pointers through memory: a linked
  /// node struct with a function pointer member, globals shared between
  /// units, a table of function pointers, heap allocation, loads and stores
  /// through pointers, fields reached through pointers, direct calls into
  /// other units and indirect calls. Drawn from a stream of its own, so the
  /// rest of each unit is the same bytes as without it.
  bool pointerCode = false;
};

class ArchiveGenerator {
 public:
  ArchiveGenerator(const ArchiveOptions& options, OutputSink& sink);

  /// Writes the whole document. Returns false when the sink failed.
  bool Generate();

  std::uint64_t UnitsWritten() const { return units_; }

 private:
  enum class ParamKind { IntPtr, Int, CharPtr, IntRef, ConstIntRef };
  enum class ReturnKind { Void, Int, IntPtr };

  /// A function of the pool: its signature is fixed by its pool index, so every definition
  /// and every call in the archive agree on it.
  struct FunctionShape {
    std::string name;
    ReturnKind returns = ReturnKind::Void;
    std::vector<ParamKind> params;
    bool cppOnly = false;  ///< has reference parameters: only in C++ units
  };

  /// A struct (C) or class (C++) of the pool, likewise fixed by its index.
  struct ClassShape {
    std::string name;
    std::vector<std::string> pointerMembers;  ///< public int* members
    bool isClass = false;                     ///< C++ class with methods, else plain struct
  };

  /// What a function body can refer to.
  struct BodyScope {
    std::vector<const char*> ints;
    std::vector<const char*> pointers;
    const ClassShape* objectType = nullptr;  ///< type of the local objects o0 / po0
    bool cpp = false;
    unsigned loopCounter = 0;
  };

  void WriteUnit(std::uint64_t index);
  void WritePointerCode(std::uint64_t index, bool cpp);
  void WritePointerStatement(Random& random, std::uint64_t index, unsigned indent);
  void WriteIncludes(Random& random, bool cpp);
  void WriteClass(const ClassShape& shape, bool cpp);
  void WriteGlobals(Random& random);
  void WriteFunction(Random& random, const FunctionShape& shape, bool cpp,
                     const ClassShape* objectType);
  void WriteLocals(Random& random, BodyScope& scope, unsigned indent);
  void WriteStatements(Random& random, BodyScope& scope, unsigned indent, unsigned depth,
                       unsigned count);
  void WriteStatement(Random& random, BodyScope& scope, unsigned indent, unsigned depth);
  void WriteCall(Random& random, const BodyScope& scope, const FunctionShape& callee,
                 unsigned nesting);
  void WriteArgument(Random& random, const BodyScope& scope, ParamKind kind);
  const FunctionShape& PickFunction(Random& random, bool cpp);

  static TypeSpec ParamType(ParamKind kind);
  static TypeSpec ReturnType(ReturnKind kind);
  const char* PickInt(Random& random, const BodyScope& scope);
  const char* PickPointer(Random& random, const BodyScope& scope);

  ArchiveOptions options_;
  OutputSink& sink_;
  TesselWriter out_;
  std::vector<FunctionShape> functions_;
  std::vector<ClassShape> structs_;  ///< usable in C and C++ units
  std::vector<ClassShape> classes_;  ///< C++ only
  std::vector<std::string> globals_;
  std::uint64_t units_ = 0;
};

}  // namespace vantor::bench

#endif  // VANTOR_BENCH_ARCHIVEGENERATOR_HPP
