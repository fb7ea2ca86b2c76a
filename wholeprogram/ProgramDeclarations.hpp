// ProgramDeclarations.hpp - what the whole program declares, gathered first.
//
// The whole-program analysis reads every unit twice. The first walk only
// learns the program's shape, so that the second can translate each
// statement with everything at hand however the files are ordered: which
// names are functions (and their parameters, whether they take or return
// references or pointers, whether they are variadic or have a body), which
// are arrays, the fields of every struct, union and class in order with their
// types, base classes and methods, typedef names, and which file-scope names
// are static to their unit, and which constructs from headers are one
// definition shared by every unit that includes them. Analysis layer, plain
// data; DeclarationReader fills it from markup trees.
#ifndef VANTOR_WHOLEPROGRAM_PROGRAMDECLARATIONS_HPP
#define VANTOR_WHOLEPROGRAM_PROGRAMDECLARATIONS_HPP

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VantorAnalysis {

/// A declared type as far as pointers care: the base type's name (typedefs
/// of the program resolved), how many pointer levels lie on top of it, and
/// whether the declarator is a reference, an array or a function pointer.
struct TypeInfo {
  std::string base;
  int pointers = 0;
  bool reference = false;
  bool array = false;
  /// `int *m[2][3]`: 1, the dimensions after the first. Every element of
  /// every dimension is the one object of the array.
  int innerDimensions = 0;
  bool functionPointer = false;
  /// `int (*pa)[3]`: the pointer's target is an array (used as its address).
  bool pointerToArray = false;
  /// The part of `pointers` and `functionPointer` that comes from a typedef
  /// name: what a later declarator of the same statement shares.
  int basePointers = 0;
  bool baseFunctionPointer = false;

  /// The base type is an integer narrower than a pointer and no character
  /// type (`int`, `unsigned short`, `_Bool`; not `long`, not `char`): see
  /// NarrowInteger.
  bool narrowBase = false;
  /// The base type was written as a record's tag (`struct S`, `union U`),
  /// or is a typedef of one: `base` names that record.
  bool recordTag = false;

  /// A value of this type carries no address: an integer narrower than a
  /// pointer (LP64) cannot hold one, and C lets only the character types
  /// read the bytes of a pointer, which byte-wise copies do.
  bool NarrowInteger() const {
    return narrowBase && pointers == 0 && !reference && !array && !functionPointer;
  }

  /// Something that may hold an address: a pointer, reference, array of
  /// pointers or function pointer.
  bool MayHoldPointer() const { return pointers > 0 || reference || functionPointer; }
};

struct FieldDeclaration {
  std::string name;
  TypeInfo type;
};

/// A struct, union or class.
struct RecordDeclaration {
  std::vector<FieldDeclaration> fields;  ///< in declaration order
  std::vector<std::string> bases;
  /// Method names declared virtual here (or overriding a virtual base one).
  std::set<std::string> virtualMethods;
  std::set<std::string> methods;
  bool isUnion = false;
  /// True once a body was read: a name alone (`struct s;`, a method's
  /// class) says nothing of the fields.
  bool defined = false;

  const FieldDeclaration* Field(const std::string& name) const;
};

/// A function, method, constructor or destructor, as declared or defined.
struct FunctionDeclaration {
  std::string name;  ///< qualified for methods: "List::push"
  std::vector<std::string> parameterNames;
  std::vector<TypeInfo> parameterTypes;
  TypeInfo returnType;
  bool variadic = false;
  /// Its parameters are declared (`f(void)`, `f(int)`), not left open as
  /// C's `f()` leaves them, by any of its declarations.
  bool prototyped = false;
  bool hasBody = false;
  bool isStatic = false;  ///< file-scope static: its unit's own
  std::string className;  ///< for methods
  std::string file;       ///< of the definition, else of the first declaration
  int line = 0;
};

/// A file-scope variable.
struct GlobalDeclaration {
  TypeInfo type;
  std::string file;  ///< of the definition, else of the first declaration
  int line = 0;
  bool defined = false;  ///< seen without `extern`
};

/// Everything the first walk learns.
class ProgramDeclarations {
 public:
  /// @name Filled by the first walk
  /// @{
  std::map<std::string, RecordDeclaration> records;
  std::map<std::string, TypeInfo> typedefs;
  /// External functions by name, statics by KeyInUnit.
  std::map<std::string, FunctionDeclaration> functions;
  /// File-scope variables: external by name, statics by KeyInUnit.
  std::map<std::string, GlobalDeclaration> globals;
  /// Names declared static at file scope (or in an unnamed namespace), as
  /// KeyInUnit.
  std::set<std::string> statics;
  /// Names of the namespaces seen ("net", "net::detail").
  std::set<std::string> namespaces;
  /// Top-level constructs from a file other than their unit's (a header's, in the
  /// expanded form), by SharedConstructKey: the first unit that holds the copy. Only
  /// that unit's copy is read; a later unit's identical copy is skipped by both walks.
  std::map<std::string, std::size_t> sharedConstructs;
  /// The statics a skipped copy declares, as the later unit's KeyInUnit: the key of
  /// the first unit's copy, under which the later unit finds them.
  std::map<std::string, std::string> sharedStatics;
  /// @}

  /// The key of a unit's own (static) name.
  static std::string KeyInUnit(std::size_t unit, const std::string& name) {
    return std::to_string(unit) + ":" + name;
  }

  /// The key of `unit`'s static `name`: the first unit's when a copy shared with it
  /// declares the name, the unit's own KeyInUnit otherwise.
  std::string StaticKey(std::size_t unit, const std::string& name) const {
    std::string key = KeyInUnit(unit, name);
    const auto shared = sharedStatics.find(key);
    return shared != sharedStatics.end() ? shared->second : key;
  }

  /// The key under which `name` is found from `unit`: its static key when the
  /// unit declares it static, the name itself otherwise.
  std::string Resolve(std::size_t unit, const std::string& name) const {
    std::string key = StaticKey(unit, name);
    return statics.count(key) != 0 ? key : name;
  }

  const RecordDeclaration* Record(const std::string& name) const {
    const auto found = records.find(name);
    return found != records.end() ? &found->second : nullptr;
  }
  const GlobalDeclaration* Global(const std::string& key) const {
    const auto found = globals.find(key);
    return found != globals.end() ? &found->second : nullptr;
  }
  const FunctionDeclaration* Function(const std::string& key) const {
    const auto found = functions.find(key);
    return found != functions.end() ? &found->second : nullptr;
  }
  /// True when `base` is `derived` or one of its bases, transitively.
  bool DerivesFrom(const std::string& derived, const std::string& base) const;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_PROGRAMDECLARATIONS_HPP
