// ExpressionReader.cpp - parses the flat markup of one expression by precedence.
#include "wholeprogram/ExpressionReader.hpp"

#include <cctype>
#include <cstring>
#include <string>

namespace VantorAnalysis {
namespace {

/// Binary operators by precedence, loosest first (assignment, `?:` and the
/// comma have their own levels above these).
int BinaryPrecedence(const std::string& op) {
  if (op == "||") return 1;
  if (op == "&&") return 2;
  if (op == "|") return 3;
  if (op == "^") return 4;
  if (op == "&") return 5;
  if (op == "==" || op == "!=") return 6;
  if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "<=>") return 7;
  if (op == "<<" || op == ">>") return 8;
  if (op == "+" || op == "-") return 9;
  if (op == "*" || op == "/" || op == "%") return 10;
  if (op == ".*" || op == "->*") return 11;
  return 0;
}

bool IsAssignment(const std::string& op) {
  return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "%=" ||
         op == "<<=" || op == ">>=" || op == "&=" || op == "^=" || op == "|=";
}

/// Operators whose result may still point where an operand does: pointer
/// arithmetic and the bit operations used to tag pointers.
bool KeepsPointer(const std::string& op) {
  return op == "+" || op == "-" || op == "|" || op == "&" || op == "^";
}

/// A value of this declared type is an address (an array decays to one).
bool IsPointer(const TypeInfo& type) {
  return !type.reference && (type.pointers > 0 || type.array || type.functionPointer);
}

/// A nesting limit for hostile input: deeper expressions are cut short.
constexpr int kMaxDepth = 400;

/// Text that may carry a flow: a name, a member (`->f`, `.f`), an address
/// or a dereference the markup left unmarked. Blanks, brackets, commas,
/// `=`, the `?:` of GNU C, semicolons and numbers carry none.
bool MayCarryFlow(std::string_view text) {
  for (char c : text)
    if (std::isalpha(static_cast<unsigned char>(c)) || std::strchr("_.>&*", c) != nullptr)
      return true;
  return false;
}

/// The start of a piece of source for a message, on one line.
std::string Quoted(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  const std::size_t begin = text.find_first_not_of(' ');
  const std::size_t end = text.find_last_not_of(' ');
  text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
  return "'" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
}

}  // namespace

std::vector<ExpressionReader::Token> ExpressionReader::Tokens(const MarkupTree& tree,
                                                              NodeIndex node, NodeIndex first) {
  std::vector<Token> out;
  for (NodeIndex child = first != kNoIndex ? first : tree.FirstChild(node); child != kNoIndex;
       child = tree.Next(child)) {
    const Tag tag = tree.TagAt(child);
    if (tag == Tag::Text) {
      // _Generic is text in the markup, its associations' types too.
      const std::string_view text = tree.Text(child);
      if (text.find("_Generic") != std::string_view::npos)
        out.push_back({Token::Kind::Operator, kNoIndex, "_Generic"});
      bool question = false;
      for (char c : text) {
        // `a ?: b` of GNU C, whose operator is text in the markup.
        if (c == '?') {
          out.push_back({Token::Kind::Operator, kNoIndex, "?"});
          question = true;
          continue;
        }
        if (c == ':' && question) out.push_back({Token::Kind::Operator, kNoIndex, ":"});
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') question = false;
        if (c == '(' || c == '[' || c == '{')
          out.push_back({Token::Kind::Open, kNoIndex, std::string(1, c)});
        else if (c == ')' || c == ']' || c == '}')
          out.push_back({Token::Kind::Close, kNoIndex, std::string(1, c)});
        else if (c == ',')
          out.push_back({Token::Kind::Comma, kNoIndex, ","});
        else if (c == '=')
          out.push_back({Token::Kind::Operator, kNoIndex, "="});
      }
      if (MayCarryFlow(text)) out.push_back({Token::Kind::Unread, child, std::string(text)});
    } else if (tag == Tag::Operator) {
      out.push_back({Token::Kind::Operator, child, tree.Spelling(child)});
    } else if (tag == Tag::Preprocessor || tag == Tag::Comment) {
      continue;
    } else {
      out.push_back({Token::Kind::Operand, child, std::string()});
    }
  }
  return out;
}

bool ExpressionReader::IsZeroLiteral(const MarkupTree& tree, NodeIndex node) {
  if (node == kNoIndex || tree.TagAt(node) != Tag::Literal) return false;
  const std::string spelled = tree.Spelling(node);
  if (spelled.empty() || spelled[0] != '0') return false;
  for (char c : spelled)
    if (std::strchr("0xXuUlL", c) == nullptr) return false;
  return true;
}

NodeIndex ExpressionReader::IndexExpression(const MarkupTree& tree, NodeIndex index) {
  return index != kNoIndex ? tree.Child(index, Tag::Expr) : kNoIndex;
}

bool ExpressionReader::IsZeroIndex(const MarkupTree& tree, NodeIndex index) {
  const NodeIndex expr = IndexExpression(tree, index);
  if (expr == kNoIndex) return false;
  NodeIndex literal = kNoIndex;
  for (NodeIndex child = tree.FirstChild(expr); child != kNoIndex; child = tree.Next(child)) {
    if (IsFiller(tree, child)) continue;
    if (literal != kNoIndex) return false;
    literal = child;
  }
  return IsZeroLiteral(tree, literal);
}

bool ExpressionReader::PeekOperator(const char* text) const {
  const Token* token = Peek();
  return token != nullptr && token->kind == Token::Kind::Operator && token->text == text;
}

bool ExpressionReader::AtOperator() const {
  const Token* token = Peek();
  return token != nullptr && token->kind == Token::Kind::Operator;
}

void ExpressionReader::Skipped(const std::string& what) {
  if (skipReported_) return;
  skipReported_ = true;
  operations_.CannotFollow(what + ": its pointer flows are not followed");
}

Value ExpressionReader::Parse(std::vector<Token> tokens) {
  tokens_.clear();
  position_ = 0;
  // _Generic's associations name their types in text, which is read as such.
  bool generic = false;
  for (const Token& token : tokens) generic = generic || token.text == "_Generic";
  for (Token& token : tokens) {
    if (token.kind != Token::Kind::Unread) {
      tokens_.push_back(std::move(token));
    } else if (!generic) {
      Skipped("expression text not read: " + Quoted(token.text));
    }
  }
  Value result = Comma();
  if (position_ < tokens_.size()) {
    std::string rest;
    for (std::size_t at = position_; at < tokens_.size() && rest.size() <= 40; ++at)
      rest +=
          (tokens_[at].node != kNoIndex ? tree_.SourceText(tokens_[at].node) : tokens_[at].text) +
          " ";
    Skipped("expression not read from " + Quoted(rest));
  }
  // Whatever did not parse is still read for its calls and assignments.
  while (position_ < tokens_.size()) {
    const std::size_t before = position_;
    Value rest = Comma();
    if (position_ == before) ++position_;
    (void)rest;
  }
  return result;
}

Value ExpressionReader::Comma() {
  Value value = Assignment();
  while (Peek() != nullptr && (Peek()->kind == Token::Kind::Comma || PeekOperator(","))) {
    ++position_;
    value = Assignment();
  }
  return value;
}

Value ExpressionReader::Assignment() {
  Value left = Conditional();
  const Token* token = Peek();
  if (token == nullptr || token->kind != Token::Kind::Operator || !IsAssignment(token->text))
    return left;
  const std::string op = token->text;
  ++position_;
  const std::size_t rightStart = position_;
  Value right = Assignment();
  if (op == "=") {
    operations_.Assign(left, right);
  } else if (KeepsPointer(op.substr(0, op.size() - 1))) {
    // p += n keeps p's objects; a pointer on the right (n += p) is kept too.
    const NodeId value = operations_.RValue(right);
    if (value != kNoNode) operations_.Store(left, value);
    if ((op == "+=" || op == "-=") && !IsConstant(rightStart, position_)) {
      Value moved = operations_.UnknownOffset(left);
      const NodeId widened = operations_.RValue(moved);
      if (widened != kNoNode) operations_.Store(left, widened);
    }
  }
  return left;
}

Value ExpressionReader::Conditional() {
  Value condition = Binary(1);
  if (!PeekOperator("?")) return condition;
  ++position_;
  // a ?: b (GNU C) yields a itself when it is not zero.
  Value yes = PeekOperator(":") ? condition : Comma();
  if (PeekOperator(":")) ++position_;
  Value no = Assignment();
  return operations_.Union(yes, no);
}

bool ExpressionReader::IsConstant(std::size_t start, std::size_t end) const {
  return end == start + 1 && start < tokens_.size() &&
         tokens_[start].kind == Token::Kind::Operand &&
         tree_.TagAt(tokens_[start].node) == Tag::Literal;
}

Value ExpressionReader::Binary(int precedence) {
  const std::size_t leftStart = position_;
  Value left = Unary();
  bool leftConstant = IsConstant(leftStart, position_);
  for (;;) {
    const Token* token = Peek();
    if (token == nullptr || token->kind != Token::Kind::Operator) return left;
    const int level = BinaryPrecedence(token->text);
    if (level == 0 || level < precedence) return left;
    const std::string op = token->text;
    ++position_;
    const std::size_t rightStart = position_;
    Value right = Binary(level + 1);
    // Arithmetic on an `int` or a `char` is arithmetic on a number: such an
    // operand is at most an offset and carries no address of its own.
    const bool leftNumber = left.type.NarrowInteger() && !left.isFunction;
    const bool rightNumber = right.type.NarrowInteger() && !right.isFunction;
    if (leftNumber && rightNumber) {
      const TypeInfo type = left.type;
      left = Value();
      left.type = type;
      leftConstant = false;
      continue;
    }
    if (leftNumber) left = Value();
    if (rightNumber) right = Value();
    if (!KeepsPointer(op)) {
      left = Value();
    } else if (op == "-" && IsPointer(left.type) && IsPointer(right.type)) {
      // The difference of two pointers is an offset: it becomes a pointer
      // again only by being added to one, and then points into that one's
      // object.
      left = Value();
    } else if ((op == "+" || op == "-") && !IsConstant(rightStart, position_) && !leftConstant) {
      Value sum = operations_.Union(left, right);
      left = operations_.UnknownOffset(sum);
    } else {
      left = operations_.Union(left, right);
    }
    leftConstant = false;
  }
}

Value ExpressionReader::Unary() {
  const Token* token = Peek();
  if (token == nullptr) return Value();
  if (++depth_ > kMaxDepth) {
    --depth_;
    position_ = tokens_.size();
    if (!cutShort_)
      operations_.CannotFollow("expression nested deeper than " + std::to_string(kMaxDepth) +
                               " levels: its pointer flows are not followed");
    cutShort_ = true;
    return Value();
  }
  Value result;
  if (token->kind == Token::Kind::Operator && token->text != "_Generic") {
    const std::string op = token->text;
    ++position_;
    if (op == "*") {
      Value operand = Unary();
      result = operations_.Deref(operand);
    } else if (op == "&") {
      Value operand = Unary();
      result = operations_.AddressOf(operand);
    } else if (op == "++" || op == "--" || op == "+" || op == "-" || op == "(") {
      result = Unary();
    } else if (op == "new") {
      // new (place) T(args), new T[n], new T{..}: the type, then its arguments.
      NodeIndex type = kNoIndex;
      NodeIndex arguments = kNoIndex;
      while (const Token* next = Peek()) {
        if (next->kind != Token::Kind::Operand) break;
        const Tag tag = tree_.TagAt(next->node);
        if (tag == Tag::Type && type == kNoIndex) {
          type = next->node;
        } else if (tag == Tag::Index && type != kNoIndex) {
          operations_.Expression(tree_, next->node);  // new T[n]: n is read for its effects
        } else if (tag == Tag::ArgumentList || tag == Tag::Block) {
          if (type != kNoIndex) arguments = next->node;
        } else {
          break;
        }
        ++position_;
        if (arguments != kNoIndex) break;
      }
      result = operations_.NewExpression(tree_, type, arguments, line_);
    } else if (op == "delete") {
      if (Peek() != nullptr && Peek()->kind == Token::Kind::Open && Peek()->text == "[") {
        ++position_;
        if (Peek() != nullptr && Peek()->kind == Token::Kind::Close) ++position_;
      }
      Unary();
    } else {
      // ! ~ sizeof alignof co_await throw and the like: no pointer comes out.
      Unary();
    }
  } else {
    result = Postfix(Primary());
  }
  --depth_;
  return result;
}

Value ExpressionReader::Primary() {
  const Token* token = Peek();
  if (token == nullptr) return Value();
  if (token->kind == Token::Kind::Open && token->text == "(" && IsCompoundLiteral()) {
    const NodeIndex type = tokens_[position_ + 1].node;
    const NodeIndex list = tokens_[position_ + 3].node;
    position_ += 4;
    return operations_.CompoundLiteral(tree_, type, list);
  }
  if (token->kind == Token::Kind::Operator && token->text == "_Generic") return Generic();
  if (token->kind == Token::Kind::Open) {
    const std::string open = token->text;
    ++position_;
    Value inner = Comma();
    if (Peek() != nullptr && Peek()->kind == Token::Kind::Close) ++position_;
    return open == "(" ? inner : Value();
  }
  if (token->kind == Token::Kind::Operand) {
    ++position_;
    return operations_.Operand(tree_, token->node);
  }
  if (token->kind == Token::Kind::Close) return Value();
  ++position_;
  return Value();
}

bool ExpressionReader::IsCompoundLiteral() const {
  // ( type ) { ... }
  auto is = [this](std::size_t at, Token::Kind kind, Tag tag) {
    if (at >= tokens_.size() || tokens_[at].kind != kind) return false;
    return kind != Token::Kind::Operand || tree_.TagAt(tokens_[at].node) == tag;
  };
  return is(position_ + 1, Token::Kind::Operand, Tag::Type) &&
         is(position_ + 2, Token::Kind::Close, Tag::Text) &&
         is(position_ + 3, Token::Kind::Operand, Tag::Block);
}

Value ExpressionReader::Generic() {
  // _Generic(control, T1: e1, T2: e2, ...): any association may be chosen;
  // the controlling expression is not evaluated.
  ++position_;
  if (Peek() == nullptr || Peek()->kind != Token::Kind::Open) return Value();
  ++position_;
  Assignment();
  Value chosen;
  while (Peek() != nullptr && Peek()->kind == Token::Kind::Comma) {
    ++position_;
    Value association = Assignment();
    chosen = operations_.Union(chosen, association);
  }
  if (Peek() != nullptr && Peek()->kind == Token::Kind::Close) ++position_;
  return chosen;
}

Value ExpressionReader::Postfix(Value value) {
  for (;;) {
    const Token* token = Peek();
    if (token == nullptr) return value;
    if (token->kind == Token::Kind::Operator && (token->text == "." || token->text == "->")) {
      const bool arrow = token->text == "->";
      ++position_;
      const Token* member = Peek();
      if (member == nullptr || member->kind != Token::Kind::Operand) return value;
      ++position_;
      std::string field = tree_.Spelling(member->node);
      if (tree_.TagAt(member->node) == Tag::Call) {
        // (*p).f(..) as one call element: the member called is a method.
        operations_.Operand(tree_, member->node);
        value = Value();
        continue;
      }
      value = operations_.Member(value, field, arrow);
      continue;
    }
    if (token->kind == Token::Kind::Operator && (token->text == "++" || token->text == "--")) {
      ++position_;
      continue;
    }
    if (token->kind == Token::Kind::Open && token->text == "[") {
      ++position_;
      const std::size_t start = position_;
      Value index = Comma();
      const bool first = position_ == start + 1 && tokens_[start].kind == Token::Kind::Operand &&
                         IsZeroLiteral(tree_, tokens_[start].node);
      if (Peek() != nullptr && Peek()->kind == Token::Kind::Close) ++position_;
      value = operations_.Index(value, index, first);
      continue;
    }
    if (token->kind == Token::Kind::Operand && tree_.TagAt(token->node) == Tag::Index) {
      ++position_;
      Value index;
      if (const NodeIndex expr = IndexExpression(tree_, token->node); expr != kNoIndex)
        index = operations_.Expression(tree_, expr);
      value = operations_.Index(value, index, IsZeroIndex(tree_, token->node));
      continue;
    }
    return value;
  }
}

}  // namespace VantorAnalysis
