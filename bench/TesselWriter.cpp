// bench/TesselWriter.cpp - writes source constructs in Tessel markup.
//
// Every shape here mirrors the converter's output for the corresponding source text: the
// text between the tags is the original source, so removing the tags gives back a
// compilable-looking program. Closing lines (a brace, `} else {`) never get a position
// mark, because no construct of interest begins there.
#include "bench/TesselWriter.hpp"

#include "tests/support/TesselEntities.hpp"

namespace vantor::bench {

// Starts an output line and makes it the current one for position marks: line_ goes up by one and
// column_ becomes the 1-based column just after the indentation, so an indent of 2 gives column 3.
// Nothing below moves column_ as text is written, so a mark is accurate only for a construct that
// begins right at the indentation.
void TesselWriter::NewLine(unsigned indent) {
  out_.Put('\n');
  for (unsigned i = 0; i < indent; ++i) out_.Put(' ');
  ++line_;
  column_ = indent + 1;
  // A mark becomes due only when positions were asked for; otherwise the flag stays false.
  markPending_ = positions_;
}

// Writes the saved line and column as an empty element, adding nothing to the source text.
// Clearing the flag first limits a line to one mark until NewLine() sets it again.
void TesselWriter::WriteMark() {
  markPending_ = false;
  out_.Write("<pos:position pos:line=\"");
  out_.Decimal(line_);
  out_.Write("\" pos:column=\"");
  out_.Decimal(column_);
  out_.Write("\"/>");
}

// The name goes out without escaping, so it must hold no markup characters; text that may hold
// them belongs in Escaped().
void TesselWriter::Name(std::string_view name) {
  out_.Write("<name>");
  out_.Write(name);
  out_.Write("</name>");
}

void TesselWriter::Escaped(std::string_view text) {
  for (char c : text) {
    // A null entity means the character can stand as it is.
    if (const char* entity = tessel_entities::EntityFor(c))
      out_.Write(entity);
    else
      out_.Put(c);
  }
}

void TesselWriter::Operator(std::string_view text) {
  out_.Write("<operator>");
  Escaped(text);
  out_.Write("</operator>");
}

void TesselWriter::Number(std::uint64_t value) {
  out_.Write("<literal type=\"number\">");
  out_.Decimal(value);
  out_.Write("</literal>");
}

// The text should stay on one line, because a line break inside it would not advance line_ and
// later marks would be off. A block comment's text must also not contain its own terminator.
void TesselWriter::Comment(std::string_view text, bool block) {
  Mark();
  if (block) {
    out_.Write("<comment type=\"block\">/* ");
    Escaped(text);
    out_.Write(" */</comment>");
  } else {
    out_.Write("<comment type=\"line\">// ");
    Escaped(text);
    out_.Write("</comment>");
  }
}

// Writes an operand without a mark, since it sits inside a statement that has already placed one.
// The member field changes role with the kind: the field name for Member and Arrow, the subscript
// name for Index, and the literal's text for String.
void TesselWriter::WriteOperand(const Operand& operand) {
  using Kind = Operand::Kind;
  switch (operand.kind) {
    case Kind::Name:
      Name(operand.name);
      return;
    case Kind::AddressOf:
      out_.Write("<operator>&amp;</operator>");
      Name(operand.name);
      return;
    case Kind::Deref:
      out_.Write("<operator>*</operator>");
      Name(operand.name);
      return;
    case Kind::Member:
    case Kind::Arrow:
      out_.Write("<name>");
      Name(operand.name);
      out_.Write(operand.kind == Kind::Member ? "<operator>.</operator>"
                                              : "<operator>-&gt;</operator>");
      Name(operand.member);
      out_.Write("</name>");
      return;
    case Kind::Index:
      out_.Write("<name>");
      Name(operand.name);
      out_.Write("<index>[<expr>");
      Name(operand.member);
      out_.Write("</expr>]</index></name>");
      return;
    case Kind::Number:
      Number(operand.number);
      return;
    case Kind::String:
      out_.Write("<literal type=\"string\">\"");
      Escaped(operand.member);
      out_.Write("\"</literal>");
      return;
    case Kind::Null:
      out_.Write("<literal type=\"null\">nullptr</literal>");
      return;
    case Kind::Sum:
      Name(operand.name);
      out_.Write(" <operator>+</operator> ");
      Number(operand.number);
      return;
  }
}

// Leaves the call and its argument list open, so the caller has to write the arguments and close
// both. With an empty object the separator is ignored and a plain call results.
void TesselWriter::CallOpen(std::string_view callee, std::string_view object,
                            std::string_view separator) {
  out_.Write("<call>");
  if (object.empty()) {
    Name(callee);
  } else {
    out_.Write("<name>");
    Name(object);
    Operator(separator);
    Name(callee);
    out_.Write("</name>");
  }
  out_.Write("<argument_list>(");
}

// Index 0 gets no comma. The argument and its expression stay open, which lets the caller put an
// operand or a nested call inside.
void TesselWriter::ArgumentOpen(unsigned index) {
  if (index > 0) out_.Write(", ");
  out_.Write("<argument><expr>");
}

void TesselWriter::Assignment(const Operand& lhs, const Operand& rhs) {
  Mark();
  out_.Write("<expr_stmt><expr>");
  WriteOperand(lhs);
  out_.Write(" <operator>=</operator> ");
  WriteOperand(rhs);
  out_.Write("</expr>;</expr_stmt>");
}

// A null value gives a bare return statement.
void TesselWriter::Return(const Operand* value) {
  Mark();
  if (value == nullptr) {
    out_.Write("<return>return;</return>");
    return;
  }
  out_.Write("<return>return <expr>");
  WriteOperand(*value);
  out_.Write("</expr>;</return>");
}

void TesselWriter::Type(const TypeSpec& type) {
  out_.Write("<type>");
  if (!type.specifier.empty()) {
    out_.Write("<specifier>");
    out_.Write(type.specifier);
    out_.Write("</specifier> ");
  }
  if (!type.specifier2.empty()) {
    out_.Write("<specifier>");
    out_.Write(type.specifier2);
    out_.Write("</specifier> ");
  }
  switch (type.base) {
    case TypeSpec::Base::Plain:
      Name(type.name);
      break;
    case TypeSpec::Base::CStruct:
      out_.Write("struct ");
      Name(type.name);
      break;
    case TypeSpec::Base::StdQualified:
      out_.Write("<name><name>std</name><operator>::</operator>");
      Name(type.name);
      out_.Write("</name>");
      break;
    case TypeSpec::Base::StdGeneric:
      out_.Write("<name><name>std</name><operator>::</operator>");
      Name(type.name);
      out_.Write("<argument_list type=\"generic\">&lt;<argument><expr>");
      Name(type.argument);
      out_.Write("</expr></argument>&gt;</argument_list></name>");
      break;
  }
  if (!type.modifier.empty()) {
    out_.Write(" <modifier>");
    Escaped(type.modifier);
    out_.Write("</modifier>");
  }
  out_.Write("</type>");
}

// Writes one declarator of a list; index 0 carries the full type. Later ones refer back to it and
// repeat only their own modifier, since in C a star binds to a single declarator: a star modifier
// with names p and q gives int *p, *q. Their base and specifiers are ignored. An arraySize of 0
// means no array.
void TesselWriter::Declarator(unsigned index, const TypeSpec& type, std::string_view name,
                              const Operand* init, std::uint64_t arraySize) {
  if (index > 0) out_.Write(", ");
  out_.Write("<decl>");
  if (index == 0) {
    Type(type);
  } else if (type.modifier.empty()) {
    out_.Write("<type ref=\"prev\"/>");
  } else {
    out_.Write("<type ref=\"prev\"><modifier>");
    Escaped(type.modifier);
    out_.Write("</modifier></type>");
  }
  // A modifier ends the type right before the name (int *p); otherwise a space does.
  if (type.modifier.empty()) out_.Put(' ');
  if (arraySize > 0) {
    out_.Write("<name>");
    Name(name);
    out_.Write("<index>[<expr>");
    Number(arraySize);
    out_.Write("</expr>]</index></name>");
  } else {
    Name(name);
  }
  if (init != nullptr) {
    out_.Write(" <init>= <expr>");
    WriteOperand(*init);
    out_.Write("</expr></init>");
  }
  out_.Write("</decl>");
}

void TesselWriter::Typedef(const TypeSpec& type, std::string_view name) {
  Mark();
  out_.Write("<typedef>typedef ");
  Type(type);
  out_.Put(' ');
  Name(name);
  out_.Write(";</typedef>");
}

// Opens a definition and stops inside the parameter list. The order to follow is FunctionOpen,
// Parameter for each parameter, FunctionBodyOpen, the statements, then FunctionClose.
void TesselWriter::FunctionOpen(const TypeSpec& returnType, std::string_view name,
                                std::string_view qualifier) {
  Mark();
  out_.Write("<function>");
  Type(returnType);
  out_.Put(' ');
  if (qualifier.empty()) {
    Name(name);
  } else {
    out_.Write("<name>");
    Name(qualifier);
    out_.Write("<operator>::</operator>");
    Name(name);
    out_.Write("</name>");
  }
  out_.Write("<parameter_list>(");
}

// Stops inside the parameter list like FunctionOpen, but must not be ended with FunctionBodyOpen
// and FunctionClose, which write a body and close a different element.
void TesselWriter::FunctionDeclOpen(const TypeSpec& returnType, std::string_view name) {
  Mark();
  out_.Write("<function_decl>");
  Type(returnType);
  out_.Put(' ');
  Name(name);
  out_.Write("<parameter_list>(");
}

// An empty name gives an unnamed parameter, with no space after the type.
void TesselWriter::Parameter(unsigned index, const TypeSpec& type, std::string_view name) {
  if (index > 0) out_.Write(", ");
  out_.Write("<parameter><decl>");
  Type(type);
  if (!name.empty()) {
    if (type.modifier.empty()) out_.Put(' ');
    Name(name);
  }
  out_.Write("</decl></parameter>");
}

void TesselWriter::FunctionBodyOpen(bool newLine) {
  out_.Write(")</parameter_list>");
  if (newLine) {
    NewLine(0);
  } else {
    out_.Put(' ');
  }
  BlockOpen();
}

// Without newLine the brace closes on the current line and indent is unused.
void TesselWriter::FunctionClose(bool newLine, unsigned indent) {
  if (newLine) NewLine(indent);
  // NewLine() may just have made a mark due, and a closing brace must not carry one.
  markPending_ = false;
  out_.Write("</block_content>}</block></function>");
}

void TesselWriter::IfOpen(std::string_view name, unsigned conditionKind) {
  Mark();
  out_.Write("<if_stmt><if>if <condition>(<expr>");
  Name(name);
  // Any value is accepted because of the modulo: 0 tests the bare name, 1 compares with NULL, 2
  // with 0, and 5 acts like 2.
  switch (conditionKind % 3) {
    case 1:
      out_.Write(" <operator>!=</operator> <name>NULL</name>");
      break;
    case 2:
      out_.Write(" <operator>==</operator> <literal type=\"number\">0</literal>");
      break;
    default:
      break;
  }
  out_.Write("</expr>)</condition> <block>{<block_content>");
}

// Ends the first branch but keeps the if_stmt element open, so IfClose must follow with hadElse
// true.
void TesselWriter::IfElse() {
  markPending_ = false;
  out_.Write("</block_content>}</block></if> <else>else <block>{<block_content>");
}

// hadElse must tell whether IfElse was called; a wrong value closes the wrong element and breaks
// the nesting.
void TesselWriter::IfClose(bool hadElse) {
  markPending_ = false;
  out_.Write(hadElse ? "</block_content>}</block></else></if_stmt>"
                     : "</block_content>}</block></if></if_stmt>");
}

void TesselWriter::WhileOpen(std::string_view name) {
  Mark();
  out_.Write("<while>while <condition>(<expr>");
  Name(name);
  out_.Write(
      " <operator>!=</operator> <name>NULL</name></expr>)</condition> "
      "<block>{<block_content>");
}

// With counter i and bound 8 the text reads for (int i = 0; i < 8; ++i) {, and the block is left
// open for the body.
void TesselWriter::ForOpen(std::string_view counter, std::uint64_t bound) {
  Mark();
  out_.Write("<for>for <control>(<init><decl><type><name>int</name></type> ");
  Name(counter);
  out_.Write(
      " <init>= <expr><literal type=\"number\">0</literal></expr></init></decl>;</init> "
      "<condition><expr>");
  Name(counter);
  out_.Write(" <operator>&lt;</operator> ");
  Number(bound);
  out_.Write("</expr>;</condition> <incr><expr><operator>++</operator>");
  Name(counter);
  out_.Write("</expr></incr>)</control> <block>{<block_content>");
}

// An if without braces, as in if (p) q = r; where the pseudo block adds no text of its own. The
// whole statement is complete on return, so no IfClose follows.
void TesselWriter::PseudoIf(std::string_view name, const Operand& lhs, const Operand& rhs) {
  Mark();
  out_.Write("<if_stmt><if>if <condition>(<expr>");
  Name(name);
  out_.Write("</expr>)</condition> <block type=\"pseudo\"><block_content>");
  Assignment(lhs, rhs);
  out_.Write("</block_content></block></if></if_stmt>");
}

}  // namespace vantor::bench
