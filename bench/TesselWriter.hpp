// bench/TesselWriter.hpp - writes source constructs in Tessel markup.
//
// The benchmark generators describe programs as a sequence of constructs (declarations,
// assignments, calls, blocks); this writer turns each into exactly the element shapes the
// converter produces, into an OutputSink. It also tracks the current source line so that it
// can put a position mark before the first element of each line. It borrows the sink and
// every string_view it is handed; it keeps no per-document state except the line counter.
#ifndef VANTOR_BENCH_TESSELWRITER_HPP
#define VANTOR_BENCH_TESSELWRITER_HPP

#include <cstdint>
#include <string_view>

#include "bench/OutputSink.hpp"

namespace vantor::bench {

/// The type part of a declarator: `static const int *`, `struct S`, `std::vector<int> &`.
struct TypeSpec {
  enum class Base {
    Plain,         ///< <name>int</name>
    CStruct,       ///< struct <name>S</name> (C's elaborated type)
    StdQualified,  ///< std::name
    StdGeneric,    ///< std::name<argument>
  };
  TypeSpec(std::string_view name = "int", std::string_view modifier = {}, Base base = Base::Plain,
           std::string_view argument = {}, std::string_view specifier = {},
           std::string_view specifier2 = {})
      : base(base),
        name(name),
        argument(argument),
        specifier(specifier),
        specifier2(specifier2),
        modifier(modifier) {}

  Base base;
  std::string_view name;
  std::string_view argument;    ///< template argument of StdGeneric
  std::string_view specifier;   ///< first specifier, may be empty
  std::string_view specifier2;  ///< second specifier, may be empty
  std::string_view modifier;    ///< "", "*", "&" or "&&" (unescaped)
};

/// One side of an assignment, an initialiser or a call argument.
struct Operand {
  enum class Kind {
    Name,       ///< x
    AddressOf,  ///< &x
    Deref,      ///< *p
    Member,     ///< s.m
    Arrow,      ///< p->m
    Index,      ///< a[i]   (name, member = the index variable)
    Number,     ///< 42
    String,     ///< "text" (member = the text without quotes)
    Null,       ///< nullptr (C++) - a literal of type null
    Sum,        ///< x + 1  (name, number)
  };
  Operand(Kind kind = Kind::Name, std::string_view name = {}, std::string_view member = {},
          std::uint64_t number = 0)
      : kind(kind), name(name), member(member), number(number) {}

  Kind kind;
  std::string_view name;
  std::string_view member;
  std::uint64_t number;
};

/// The operand `name`.
inline Operand NameOf(std::string_view name) { return Operand(Operand::Kind::Name, name); }
/// The operand `&name`.
inline Operand AddressOf(std::string_view name) { return Operand(Operand::Kind::AddressOf, name); }

class TesselWriter {
 public:
  /// `positions` chooses whether position marks are written.
  TesselWriter(OutputSink& sink, bool positions) : out_(sink), positions_(positions) {}

  OutputSink& Sink() { return out_; }

  /// @name Lines and position marks
  /// Starts a new source line at line 1 (the start of a unit) with a pending mark.
  void StartUnitLines() {
    line_ = 1;
    column_ = 1;
    markPending_ = positions_;
  }
  /// Ends the current source line and indents the next one by `indent` spaces. The first
  /// element written on that line gets a position mark.
  void NewLine(unsigned indent);
  /// Writes the pending position mark, if marks are on and one is pending.
  void Mark() {
    if (markPending_) WriteMark();
  }
  std::uint64_t Line() const { return line_; }
  /// @}

  /// @name Plain pieces
  void Text(std::string_view text) { out_.Write(text); }
  void Name(std::string_view name);
  /// <operator>text</operator>; `text` is escaped here.
  void Operator(std::string_view text);
  void Number(std::uint64_t value);
  void Escaped(std::string_view text);
  void Comment(std::string_view text, bool block);
  /// @}

  /// @name Expressions (the content of an <expr> element)
  void WriteOperand(const Operand& operand);
  /// Opens `<call><name>callee</name><argument_list>(`; `object`/`separator` make the callee
  /// a member access such as obj.draw or p->draw.
  void CallOpen(std::string_view callee, std::string_view object = {},
                std::string_view separator = {});
  /// Starts argument number `index` (0 = first): writes ", " before all but the first.
  void ArgumentOpen(unsigned index);
  void ArgumentClose() { out_.Write("</expr></argument>"); }
  void CallClose() { out_.Write(")</argument_list></call>"); }
  /// @}

  /// @name Statements
  /// An expression statement `lhs = rhs;`.
  void Assignment(const Operand& lhs, const Operand& rhs);
  /// An expression statement holding only a call: open it, write arguments, then close.
  void ExprStmtOpen() {
    Mark();
    out_.Write("<expr_stmt><expr>");
  }
  void ExprStmtClose() { out_.Write("</expr>;</expr_stmt>"); }
  /// `lhs = rhs;` with both sides written as markup already.
  void MarkedUpAssignment(std::string_view lhs, std::string_view rhs) {
    ExprStmtOpen();
    out_.Write(lhs);
    out_.Write(" <operator>=</operator> ");
    out_.Write(rhs);
    ExprStmtClose();
  }
  void Return(const Operand* value);
  /// @}

  /// @name Declarations
  void DeclStmtOpen() {
    Mark();
    out_.Write("<decl_stmt>");
  }
  void DeclStmtClose() { out_.Write(";</decl_stmt>"); }
  /// Writes one declarator; `index` > 0 writes ", " and a type ref="prev" holding only
  /// `type.modifier`. `init` may be null. `arraySize` > 0 declares an array.
  void Declarator(unsigned index, const TypeSpec& type, std::string_view name, const Operand* init,
                  std::uint64_t arraySize = 0);
  void Type(const TypeSpec& type);
  /// A complete `typedef type name;`.
  void Typedef(const TypeSpec& type, std::string_view name);
  /// @}

  /// @name Functions
  /// `<function><type>...</type> <name>name</name><parameter_list>(`. `qualifier` names the
  /// class of an out-of-class definition (List::push).
  void FunctionOpen(const TypeSpec& returnType, std::string_view name,
                    std::string_view qualifier = {});
  void FunctionDeclOpen(const TypeSpec& returnType, std::string_view name);
  void Parameter(unsigned index, const TypeSpec& type, std::string_view name);
  /// Closes the parameter list and, for a definition, opens the body block; `newLine` puts
  /// the block on its own line (file-level functions), otherwise it follows a space.
  void FunctionBodyOpen(bool newLine);
  /// Closes the body block (on a new line when `newLine`) and the function.
  void FunctionClose(bool newLine, unsigned indent = 0);
  void FunctionDeclClose() { out_.Write(")</parameter_list>;</function_decl>"); }
  /// @}

  /// @name Blocks and control flow (each Open is followed by statements, then Close)
  void BlockOpen() {
    Mark();
    out_.Write("<block>{<block_content>");
  }
  void BlockClose() { out_.Write("</block_content>}</block>"); }
  /// `if (cond) {`, where the condition is `name`, `name != NULL` or `name == 0`.
  void IfOpen(std::string_view name, unsigned conditionKind);
  /// Closes the then-block, optionally followed by an else block (opened, to be closed by
  /// IfClose).
  void IfElse();
  void IfClose(bool hadElse);
  void WhileOpen(std::string_view name);
  void WhileClose() { out_.Write("</block_content>}</block></while>"); }
  void ForOpen(std::string_view counter, std::uint64_t bound);
  void ForClose() { out_.Write("</block_content>}</block></for>"); }
  /// `if (name) lhs = rhs;` with a body without braces.
  void PseudoIf(std::string_view name, const Operand& lhs, const Operand& rhs);
  /// @}

 private:
  void WriteMark();

  OutputSink& out_;
  bool positions_;
  bool markPending_ = false;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 1;
};

}  // namespace vantor::bench

#endif  // VANTOR_BENCH_TESSELWRITER_HPP
