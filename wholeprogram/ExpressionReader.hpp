// ExpressionReader.hpp - parses the flat markup of one expression by precedence.
//
// Inside an `expr` element operators, names, literals and calls stand side by
// side, with parentheses as text. The reader turns those children into a
// token sequence and parses it with the precedence and associativity of C
// and C++, asking its ExpressionOperations (the ConstraintCollector) for the
// meaning of each operation as it goes (syntax-directed: no expression tree is built). Text it
// cannot read is skipped, and a sequence that does not parse yields what was read so far, never an
// error; both are reported through CannotFollow, once per expression, as their flows are lost, and
// so is an expression nested beyond the reader's limit, which is cut short.
// Analysis layer; the reader borrows the tree and the operations.
#ifndef VANTOR_WHOLEPROGRAM_EXPRESSIONREADER_HPP
#define VANTOR_WHOLEPROGRAM_EXPRESSIONREADER_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "wholeprogram/ExpressionOperations.hpp"
#include "wholeprogram/MarkupDeclarators.hpp"

namespace VantorAnalysis {

class ExpressionReader {
 public:
  struct Token {
    /// Unread: text the markup left in the expression that the reader
    /// cannot read (a name, a member, a call not marked as such); Parse
    /// reports it and leaves it out.
    enum class Kind { Operand, Operator, Open, Close, Comma, Unread };
    Kind kind;
    NodeIndex node = kNoIndex;
    std::string text;  ///< the operator's spelling
  };

  ExpressionReader(ExpressionOperations& operations, const MarkupTree& tree, int line)
      : operations_(operations), tree_(tree), line_(line) {}

  /// The children of `node` from `first` on (all when kNoIndex) as tokens.
  static std::vector<Token> Tokens(const MarkupTree& tree, NodeIndex node,
                                   NodeIndex first = kNoIndex);

  /// True when `node` is a literal zero (`0`, `0u`, `0x0`).
  static bool IsZeroLiteral(const MarkupTree& tree, NodeIndex node);
  /// The expression inside the `index` element `index`; kNoIndex for `[]`.
  static NodeIndex IndexExpression(const MarkupTree& tree, NodeIndex index);
  /// `[0]`: the index element holds a literal zero and nothing else.
  static bool IsZeroIndex(const MarkupTree& tree, NodeIndex index);

  /// Parses the whole sequence (a comma expression).
  Value Parse(std::vector<Token> tokens);

 private:
  Value Comma();
  Value Assignment();
  Value Conditional();
  Value Binary(int precedence);
  Value Unary();
  Value Postfix(Value value);
  Value Primary();
  /// `( type ) { ... }` from the current position.
  bool IsCompoundLiteral() const;
  Value Generic();

  const Token* Peek() const { return position_ < tokens_.size() ? &tokens_[position_] : nullptr; }
  bool PeekOperator(const char* text) const;
  bool AtOperator() const;
  /// True when the tokens from `start` to `end` are one literal: an offset
  /// the analysis may take as known.
  bool IsConstant(std::size_t start, std::size_t end) const;

  ExpressionOperations& operations_;
  const MarkupTree& tree_;
  int line_;
  std::vector<Token> tokens_;
  std::size_t position_ = 0;
  int depth_ = 0;
  bool cutShort_ = false;  ///< the nesting limit was reached and reported
  /// Reports what the reader skips (once per expression): its flows are lost.
  void Skipped(const std::string& what);
  bool skipReported_ = false;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_EXPRESSIONREADER_HPP
