// AstMarkerExpressions.cpp - expressions, each flat inside one `expr` as written:
// operators, names and member chains, literals, calls, casts, `new`, lambdas and
// initialisers; and macro uses as written. Part of the Marker of AstMarkerImpl.hpp.
#include "frontend/AstMarkerImpl.hpp"

namespace VantorFrontend {
namespace detail {

// ----- expressions -------------------------------------------------------------------------

const clang::Expr* Marker::Strip(const clang::Expr* expression) {
  // Null comes back as null, so callers can pass optional children and test the result once.
  // Otherwise the nodes clang adds on its own, such as implicit casts, are dropped.
  return expression ? expression->IgnoreUnlessSpelledInSource() : nullptr;
}

// `<expr>` around a whole expression, its parts flat inside.
void Marker::MarkExpr(const clang::Expr* expression) {
  // The unstripped node is kept for two later uses: as a second source for the range, and as the
  // argument to MarkFlat, which must see a macro use before stripping steps into its expansion.
  const clang::Expr* written = expression;
  expression = Strip(expression);
  if (!expression || isa<clang::CXXDefaultArgExpr>(expression)) return;
  std::optional<ByteRange> range = Range(expression);
  if (!range) range = Range(written);
  // An empty or reversed range ends the work here, so neither an empty `expr` nor parts without an
  // enclosing `expr` are recorded.
  if (!range || range->end <= range->begin) return;
  // The enclosing span goes in before its parts, an order the other methods keep as well. For a
  // lone `x` the `expr` and the `name` cover the same bytes, and only the order of the calls tells
  // which one is outside.
  Add(range, "expr");
  MarkFlat(written);
}

// Covers exactly one token. An operator spelled with several tokens, such as `delete[]`, has to
// add its own span, as MarkDelete does.
void Marker::Operator(clang::SourceLocation location) { Add(TokenAt(location), "operator"); }

// A macro use as written: `<name>` for an object-like use, `<macro>` with
// its arguments as text for a call-like one. False when the range is not a
// single macro use.
bool Marker::MarkMacroUse(std::optional<ByteRange> range) {
  // Nothing has been added on any path that returns false, so a caller can go on and mark the same
  // expression another way.
  if (!range) return false;
  const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
  // A raw identifier is any word, macro or not. This method can't tell a macro name from another
  // name, so its callers establish that first, by a range that isn't plainly written or by a name
  // in `macroNames_`.
  if (tokens.empty() || tokens.front().kind != clang::tok::raw_identifier) return false;
  if (tokens.size() == 1) {
    Add(range, "name");
    return true;
  }
  if (tokens[1].kind != clang::tok::l_paren || tokens.back().kind != clang::tok::r_paren)
    return false;
  // The parenthesis after the name must close at the very last token. `F(a) + (b)` starts with a
  // name and ends with `)`, but its first parenthesis closes at token 3 of 0 to 7, so it is
  // refused.
  if (MatchClose(tokens, 1, tokens.size()) != tokens.size()) return false;
  Add(range, "macro");
  Add(tokens[0].begin, tokens[0].end, "name");
  Add(tokens[1].begin, range->end, "argument_list");
  // `first` is the index of the token that opens the current argument. In `M(a, f(b, c))` the
  // comma at token 3 ends argument `a` and sets `first` to 4; the comma at token 7 is at depth 1
  // and is passed over; the closing token 10 ends `f(b, c)`, tokens 4 to 9.
  std::size_t first = 2;
  int depth = 0;
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    const TokenKind kind = tokens[i].kind;
    // The last token is the macro's own closing parenthesis. It is kept out of the depth count,
    // which would otherwise fall to -1, and it ends the final argument in place of a comma.
    const bool last = i + 1 == tokens.size();
    if (!last && (kind == clang::tok::l_paren || kind == clang::tok::l_square ||
                  kind == clang::tok::l_brace))
      ++depth;
    if (!last && (kind == clang::tok::r_paren || kind == clang::tok::r_square ||
                  kind == clang::tok::r_brace))
      --depth;
    if ((kind == clang::tok::comma && depth == 0) || last) {
      // An empty argument gets no span: for `M()` both `i` and `first` are 2, and without this
      // test the span would run from the `)` back to the `(`.
      if (i > first) Add(tokens[first].begin, tokens[i - 1].end, "argument");
      first = i + 1;
    }
  }
  return true;
}

// Walks down the left side until it reaches a plain name or `this`. `a.b[2].c` passes through
// `a.b[2]`, `a.b` and `a` and is a chain; `f().x` reaches a call and is not. What stands inside
// the brackets has no say.
bool Marker::Chainable(const clang::Expr* expression) {
  expression = Strip(expression);
  if (!expression) return false;
  if (isa<clang::DeclRefExpr>(expression) || isa<clang::CXXThisExpr>(expression)) return true;
  if (const auto* member = dyn_cast<clang::MemberExpr>(expression))
    return member->isImplicitAccess() || Chainable(member->getBase());
  if (const auto* subscript = dyn_cast<clang::ArraySubscriptExpr>(expression))
    return Chainable(subscript->getLHS());
  return false;
}

// A name made of parts: `s.m`, `p->next`, `a[i]`, `a.b[2].c`.
void Marker::MarkChain(const clang::Expr* expression) {
  // The expression must not be null, since `isa` and `dyn_cast` don't accept it. Callers ask
  // Chainable first, which answers false for null.
  expression = Strip(expression);
  const auto* member = dyn_cast<clang::MemberExpr>(expression);
  const bool compound =
      (member && !member->isImplicitAccess()) || isa<clang::ArraySubscriptExpr>(expression);
  // Only a compound chain gets the outer `name`. A single name, or a member reached through an
  // implicit `this`, is marked by MarkChainParts alone and would otherwise be wrapped twice.
  if (compound) Add(Range(expression), "name");
  MarkChainParts(expression);
}

void Marker::MarkChainParts(const clang::Expr* expression) {
  // Tested on the unstripped node, so that a base written as a macro, like `HEAD` in `HEAD->next`,
  // is marked as the macro use and not taken apart.
  if (!text_.IsWritten(expression->getSourceRange()) && MarkMacroUse(Range(expression))) return;
  expression = Strip(expression);
  if (const auto* member = dyn_cast<clang::MemberExpr>(expression)) {
    if (!member->isImplicitAccess()) {
      // The base is handled before the operator and the member, so the parts come out in source
      // order: `a.b[2].c` gives `a`, `.`, `b`, the index `[2]`, `.` and `c`.
      MarkChainParts(member->getBase());
      Operator(member->getOperatorLoc());
    }
    MarkNameRange(MemberNameRange(member));
  } else if (const auto* subscript = dyn_cast<clang::ArraySubscriptExpr>(expression)) {
    MarkChainParts(subscript->getLHS());
    MarkIndex(subscript);
  } else if (isa<clang::CXXThisExpr>(expression)) {
    Add(Range(expression), "name");
  } else {
    // For an expression that passed Chainable, only a reference to a declaration is left at this
    // point.
    MarkNameRange(Range(expression));
  }
}

// The member's name as written, with its qualifier: `m`, `B::m`, `p->B::m`.
std::optional<ByteRange> Marker::MemberNameRange(const clang::MemberExpr* member) const {
  // The name info covers the whole name, which may be more than one token, as in a destructor or
  // operator name.
  std::optional<ByteRange> name = Range(member->getMemberNameInfo().getSourceRange());
  if (!name) return name;
  // The qualifier can only move the start to the left. For `p->B::m` the range grows from `m` to
  // `B::m`, and the `->` before it stays outside.
  if (const clang::NestedNameSpecifierLoc qualifier = member->getQualifierLoc())
    if (const std::optional<std::size_t> begin = Offset(qualifier.getBeginLoc()))
      if (*begin < name->begin) name->begin = *begin;
  return name;
}

// The brackets and the expression inside them, as written: for `i[p]` the index is `p`.
void Marker::MarkIndex(const clang::ArraySubscriptExpr* subscript) {
  const std::optional<ByteRange> base = Range(Strip(subscript->getLHS()));
  // Clang records only the closing bracket of a subscript, so the opening one is looked for in the
  // text, from the end of the base. If either is missing, neither the `index` nor its content is
  // marked.
  const std::optional<std::size_t> close = TokenEnd(subscript->getRBracketLoc());
  if (!base || !close) return;
  const std::optional<std::size_t> open = text_.Expect(base->end, '[');
  if (!open) return;
  Add(*open, *close, "index");
  MarkExpr(subscript->getRHS());
}

// Serves plain calls, member calls and an overloaded `operator()`. The arguments come in
// separately because for `operator()` clang counts the object itself as argument 0, which
// MarkOperatorCall passes as the callee.
void Marker::MarkCall(const clang::Expr* call, const clang::Expr* callee,
                      const std::vector<const clang::Expr*>& arguments,
                      clang::SourceLocation rparen) {
  const std::optional<ByteRange> range = Range(call);
  // The callee as written, its parentheses included: `(*fp)`, `(obj.*pm)`.
  std::optional<ByteRange> calleeRange = Range(callee->IgnoreImplicit());
  if (!calleeRange) calleeRange = Range(Strip(callee));
  const std::optional<std::size_t> close = TokenEnd(rparen);
  if (!range || !calleeRange || !close) {
    // Without the positions there is no place for `call` or `argument_list`, but the arguments
    // still get their own parts.
    for (const clang::Expr* argument : arguments) MarkFlat(argument);
    return;
  }
  // A name the caller declared a macro: its call is a macro use as written, whatever
  // clang made of it (a missing header leaves an implicit function, for example).
  if (!macroNames_.empty())
    if (const auto* name = dyn_cast<clang::DeclRefExpr>(Strip(callee)))
      if (name->getNameInfo().getName().isIdentifier() && !name->hasQualifier() &&
          macroNames_.count(name->getNameInfo().getAsString()) && MarkMacroUse(range))
        return;
  Add(range, "call");
  if (Chainable(callee))
    MarkChain(callee);
  else
    MarkFlat(callee);
  // The opening parenthesis is searched from the end of the callee as written. In `(*fp)(x)` that
  // end lies after the first `)`; a range without the callee's own parentheses would put the
  // search in front of that `)`.
  if (const std::optional<std::size_t> open = text_.Expect(calleeRange->end, '('))
    MarkArgumentList(*open, *close, arguments);
  else
    for (const clang::Expr* argument : arguments) MarkFlat(argument);
}

// `type` is ready attribute text with its leading space, as in ` type="number"`, and not a bare
// word.
void Marker::MarkLiteral(const clang::Expr* expression, const char* type) {
  Add(Range(expression), "literal", type);
}

// The parts of an expression, flat inside its `expr`: a macro use as written, nothing for
// what is implicit or inside one macro use, else its parts by kind.
void Marker::MarkFlat(const clang::Expr* expression) {
  // va_arg is a macro whose arguments are worth marking.
  if (const auto* argument = dyn_cast_or_null<clang::VAArgExpr>(Strip(expression)))
    if (MarkVaArg(argument)) return;
  // A macro use is recognised before implicit nodes and parentheses are
  // stripped: stripping can step inside the expansion.
  if (expression && !text_.IsWritten(expression->getSourceRange()) &&
      MarkMacroUse(Range(expression)))
    return;
  // Stripping may have moved to a node with another range, so the macro test is repeated on the
  // result below.
  expression = Strip(expression);
  if (!expression || isa<clang::CXXDefaultArgExpr>(expression) ||
      isa<clang::CXXDefaultInitExpr>(expression))
    return;
  if (!text_.IsWritten(expression->getSourceRange())) {
    if (MarkMacroUse(Range(expression))) return;
    // When both ends come from one expansion, the parts have no text of their own in the source,
    // and nothing is marked. In `A + B` with two macros the ends belong to different expansions,
    // so the work goes on and `A`, `+` and `B` are each marked.
    const clang::SourceRange written = expression->getSourceRange();
    if (written.getBegin().isMacroID() && written.getEnd().isMacroID() &&
        sources_.getExpansionLoc(written.getBegin()) == sources_.getExpansionLoc(written.getEnd()))
      return;  // entirely inside one macro use
  }
  MarkFlatByKind(expression);
}

// The parts of an expression as written (stripped, and not a macro use), by its kind; a kind
// not named here has its children marked.
void Marker::MarkFlatByKind(const clang::Expr* expression) {
  if (isa<clang::DeclRefExpr>(expression) || isa<clang::DependentScopeDeclRefExpr>(expression) ||
      isa<clang::UnresolvedLookupExpr>(expression)) {
    MarkNameRange(Range(expression));
  } else if (isa<clang::MemberExpr>(expression) || isa<clang::ArraySubscriptExpr>(expression)) {
    MarkMemberOrSubscript(expression);
  } else if (const auto* operatorCall = dyn_cast<clang::CXXOperatorCallExpr>(expression)) {
    // This kind must be tested before CallExpr, its base class; the other way round, `a + b` on
    // class types would be marked as a call.
    MarkOperatorCall(operatorCall);
  } else if (const auto* call = dyn_cast<clang::CallExpr>(expression)) {
    std::vector<const clang::Expr*> arguments(call->arg_begin(), call->arg_end());
    MarkCall(call, call->getCallee(), arguments, call->getRParenLoc());
  } else if (const auto* binary = dyn_cast<clang::BinaryOperator>(expression)) {
    // Operands go through MarkFlat and not MarkExpr, so `a = b + c` stays one `expr` holding `a`,
    // `=`, `b`, `+` and `c` side by side. Compound assignments such as `+=` are also of this kind.
    MarkFlat(binary->getLHS());
    Operator(binary->getOperatorLoc());
    MarkFlat(binary->getRHS());
  } else if (const auto* unary = dyn_cast<clang::UnaryOperator>(expression)) {
    if (unary->isPostfix()) {
      MarkFlat(unary->getSubExpr());
      Operator(unary->getOperatorLoc());
    } else {
      Operator(unary->getOperatorLoc());
      MarkFlat(unary->getSubExpr());
    }
  } else if (const auto* conditional = dyn_cast<clang::ConditionalOperator>(expression)) {
    MarkFlat(conditional->getCond());
    Operator(conditional->getQuestionLoc());
    MarkFlat(conditional->getTrueExpr());
    Operator(conditional->getColonLoc());
    MarkFlat(conditional->getFalseExpr());
  } else if (const auto* paren = dyn_cast<clang::ParenExpr>(expression)) {
    // The parentheses get no span of their own and stay as text around the parts.
    MarkFlat(paren->getSubExpr());
  } else if (const auto* cast = dyn_cast<clang::CStyleCastExpr>(expression)) {
    MarkCStyleCast(cast);
  } else if (const auto* named = dyn_cast<clang::CXXNamedCastExpr>(expression)) {
    MarkNamedCast(named);
  } else if (isa<clang::IntegerLiteral>(expression) || isa<clang::FloatingLiteral>(expression) ||
             isa<clang::ImaginaryLiteral>(expression) ||
             isa<clang::FixedPointLiteral>(expression)) {
    MarkLiteral(expression, " type=\"number\"");
  } else if (isa<clang::CharacterLiteral>(expression)) {
    MarkLiteral(expression, " type=\"char\"");
  } else if (const auto* string = dyn_cast<clang::StringLiteral>(expression)) {
    // Adjacent pieces such as `"a" "b"` form one node in clang; each written token becomes a
    // `literal` of its own.
    for (unsigned i = 0; i < string->getNumConcatenated(); ++i)
      Add(TokenAt(string->getStrTokenLoc(i)), "literal", " type=\"string\"");
  } else if (isa<clang::CXXBoolLiteralExpr>(expression)) {
    MarkLiteral(expression, " type=\"boolean\"");
  } else if (isa<clang::CXXNullPtrLiteralExpr>(expression)) {
    MarkLiteral(expression, " type=\"null\"");
  } else if (isa<clang::CXXThisExpr>(expression)) {
    Add(Range(expression), "name");
  } else if (const auto* trait = dyn_cast<clang::UnaryExprOrTypeTraitExpr>(expression)) {
    MarkSizeof(trait);
  } else if (const auto* list = dyn_cast<clang::InitListExpr>(expression)) {
    MarkInitList(list);
  } else if (const auto* construct = dyn_cast<clang::CXXTemporaryObjectExpr>(expression)) {
    MarkConstructorCall(expression, construct->getParenOrBraceRange(), InitArguments(construct));
  } else if (const auto* functional = dyn_cast<clang::CXXFunctionalCastExpr>(expression)) {
    // This is the form with one operand, such as `int(x)`, hence the list of one argument.
    MarkConstructorCall(expression,
                        clang::SourceRange(functional->getLParenLoc(), functional->getRParenLoc()),
                        {functional->getSubExprAsWritten()});
  } else if (const auto* allocation = dyn_cast<clang::CXXNewExpr>(expression)) {
    MarkNew(allocation);
  } else if (const auto* lambda = dyn_cast<clang::LambdaExpr>(expression)) {
    MarkLambda(lambda);
  } else if (const auto* designated = dyn_cast<clang::DesignatedInitExpr>(expression)) {
    MarkDesignatedInit(designated);
  } else if (const auto* literal = dyn_cast<clang::CompoundLiteralExpr>(expression)) {
    MarkCompoundLiteral(literal);
  } else if (const auto* release = dyn_cast<clang::CXXDeleteExpr>(expression)) {
    MarkDelete(release);
  } else {
    // Children can be null, and some are statements and not expressions, such as the body of a GNU
    // `({ ... })`, which goes to MarkStatement.
    for (const clang::Stmt* child : expression->children()) {
      if (const auto* childExpression = dyn_cast_or_null<clang::Expr>(child))
        MarkFlat(childExpression);
      else if (child)
        MarkStatement(child);
    }
  }
}

// `s.m`, `p->m` or `a[i]`: a chain of names when it is one, else its base, then the
// operator and the member's name, or the index.
void Marker::MarkMemberOrSubscript(const clang::Expr* expression) {
  if (Chainable(expression)) {
    MarkChain(expression);
  } else if (const auto* member = dyn_cast<clang::MemberExpr>(expression)) {
    // Reached when the base is not a chain, as in `f().x`: the call is marked with its own parts,
    // then `.` and `x` follow it without an enclosing `name`.
    MarkFlat(member->getBase());
    Operator(member->getOperatorLoc());
    MarkNameRange(MemberNameRange(member));
  } else {
    // The only caller passes a member access or a subscript, so after the branch above this cast
    // cannot give null.
    const auto* subscript = dyn_cast<clang::ArraySubscriptExpr>(expression);
    MarkFlat(subscript->getLHS());
    MarkIndex(subscript);
  }
}

// `(T)e`: the cast from its `(`, the type in the parentheses, then the operand.
void Marker::MarkCStyleCast(const clang::CStyleCastExpr* cast) {
  const std::optional<std::size_t> open = Offset(cast->getLParenLoc());
  const std::optional<std::size_t> close = Offset(cast->getRParenLoc());
  const std::optional<ByteRange> range = Range(cast);
  if (open && close && range) {
    Add(*open, range->end, "cast", " type=\"c\"");
    // `close` is here the offset of the `)` itself, so it can serve as the limit unchanged. For `(
    // int )x` the parentheses are at 0 and 6, blanks are skipped to 2 and trimmed back to 5, and
    // `type` covers just `int`.
    const std::size_t typeBegin = text_.SkipBlank(*open + 1);
    const std::size_t typeEnd = text_.TrimEnd(typeBegin, *close);
    if (typeEnd > typeBegin) {
      Add(typeBegin, typeEnd, "type");
      MarkTypeTokens(typeBegin, typeEnd);
    }
  }
  MarkFlat(cast->getSubExprAsWritten());
}

// `{a, b}`: a block over the braces as written, each element an expression.
void Marker::MarkInitList(const clang::InitListExpr* list) {
  // Clang keeps a second, semantic form of a list in which elements are reordered and missing ones
  // filled in. The syntactic form holds what was written, so it is used whenever there is one.
  const clang::InitListExpr* written =
      list->isSemanticForm() && list->getSyntacticForm() ? list->getSyntacticForm() : list;
  const std::optional<std::size_t> open = Offset(written->getLBraceLoc());
  const std::optional<std::size_t> close = TokenEnd(written->getRBraceLoc());
  if (open && close) Add(*open, *close, "block");
  for (const clang::Expr* element : written->inits()) MarkExpr(element);
}

// `delete p` and `delete[] p`: the operator, then the operand.
void Marker::MarkDelete(const clang::CXXDeleteExpr* release) {
  const std::optional<ByteRange> range = Range(release);
  if (range) {
    // The keyword is looked up among the tokens because the expression may start with `::`, as in
    // `::delete p`. The search stops at the first hit, since the operand could hold another
    // `delete`, for instance in a lambda.
    const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].text != "delete") continue;
      // `delete[]` is one operator, its brackets included.
      const bool array = release->isArrayForm() && i + 2 < tokens.size() &&
                         tokens[i + 1].kind == clang::tok::l_square &&
                         tokens[i + 2].kind == clang::tok::r_square;
      Add(tokens[i].begin, tokens[array ? i + 2 : i].end, "operator");
      break;
    }
  }
  MarkFlat(release->getArgument());
}

void Marker::MarkOperatorCall(const clang::CXXOperatorCallExpr* call) {
  const clang::OverloadedOperatorKind kind = call->getOperator();
  const unsigned count = call->getNumArgs();
  if (kind == clang::OO_Call && count >= 1) {
    std::vector<const clang::Expr*> arguments(call->arg_begin() + 1, call->arg_end());
    MarkCall(call, call->getArg(0), arguments, call->getRParenLoc());
    return;
  }
  // For `operator[]` clang stores the position of the closing `]` as the right parenthesis, which
  // is why `close` is read from there.
  if (kind == clang::OO_Subscript && count == 2) {
    MarkFlat(call->getArg(0));
    const std::optional<ByteRange> base = Range(Strip(call->getArg(0)));
    const std::optional<std::size_t> close = TokenEnd(call->getRParenLoc());
    if (base && close)
      if (const std::optional<std::size_t> open = text_.Expect(base->end, '[')) {
        Add(*open, *close, "index");
        MarkExpr(call->getArg(1));
      }
    return;
  }
  // An overloaded postfix `it++` comes through here too, because clang gives it a dummy second
  // argument.
  if (count == 2) {
    MarkFlat(call->getArg(0));
    Operator(call->getOperatorLoc());
    MarkFlat(call->getArg(1));
    return;
  }
  if (count == 1) {
    const std::optional<std::size_t> at = Offset(call->getOperatorLoc());
    const std::optional<ByteRange> operand = Range(Strip(call->getArg(0)));
    // With one argument the kind of operator doesn't tell on which side it stands, so positions
    // decide. In `-x` the operator is at 0 and the operand starts at 1, so it is a prefix; an
    // operator at or past the operand's end is a postfix. An unknown position counts as prefix.
    const bool postfix = at && operand && *at >= operand->end;
    if (!postfix) Operator(call->getOperatorLoc());
    MarkFlat(call->getArg(0));
    if (postfix) Operator(call->getOperatorLoc());
  }
}

// `static_cast<T>(e)`: the keyword, the generic argument and the operand.
void Marker::MarkNamedCast(const clang::CXXNamedCastExpr* cast) {
  const std::optional<ByteRange> range = Range(cast);
  const std::optional<std::size_t> open = Offset(cast->getAngleBrackets().getBegin());
  const std::optional<std::size_t> close = TokenEnd(cast->getAngleBrackets().getEnd());
  const std::optional<std::size_t> paren = close ? text_.Expect(*close, '(') : std::nullopt;
  // If any position is missing, the cast itself is left unmarked and only the operand is handled.
  if (!range || !open || !close || !paren) {
    MarkFlat(cast->getSubExprAsWritten());
    return;
  }
  const std::string_view name = cast->getCastName();
  // The attribute is the part of the keyword before its first underscore: `static_cast` gives
  // `static`, `reinterpret_cast` gives `reinterpret`.
  const std::string type = " type=\"" + std::string(name.substr(0, name.find('_'))) + "\"";
  spans_.Add(range->begin, range->end, "cast", type);
  Add(*open, *close, "argument_list", " type=\"generic\"");
  const std::size_t typeBegin = text_.SkipBlank(*open + 1);
  // `close` is one past the `>`, so one is taken off to keep the bracket out. In
  // `static_cast<int>(x)` `open` is 11 and `close` is 16, and the type runs from 12 to 15.
  const std::size_t typeEnd = text_.TrimEnd(typeBegin, *close - 1);
  if (typeEnd > typeBegin) {
    Add(typeBegin, typeEnd, "argument");
    Add(typeBegin, typeEnd, "expr");
    MarkTypeTokens(typeBegin, typeEnd);
  }
  MarkArgumentList(*paren, range->end, {cast->getSubExprAsWritten()});
}

void Marker::MarkSizeof(const clang::UnaryExprOrTypeTraitExpr* trait) {
  const char* element = trait->getKind() == clang::UETT_SizeOf    ? "sizeof"
                        : trait->getKind() == clang::UETT_AlignOf ? "alignof"
                                                                  : nullptr;
  const std::optional<ByteRange> range = Range(trait);
  if (!range) return;
  // Other traits get no element of their own, yet their argument is still marked below.
  if (element) Add(range, element);
  const std::optional<std::size_t> keywordEnd = TokenEnd(trait->getOperatorLoc());
  if (!keywordEnd) return;
  if (trait->isArgumentType()) {
    const std::optional<std::size_t> open = text_.Expect(*keywordEnd, '(');
    const std::optional<std::size_t> close = TokenEnd(trait->getRParenLoc());
    if (!open || !close) return;
    Add(*open, *close, "argument_list");
    const std::size_t typeBegin = text_.SkipBlank(*open + 1);
    const std::size_t typeEnd = text_.TrimEnd(typeBegin, *close - 1);
    if (typeEnd <= typeBegin) return;
    Add(typeBegin, typeEnd, "argument");
    Add(typeBegin, typeEnd, "expr");
    MarkTypeTokens(typeBegin, typeEnd);
    return;
  }
  const clang::Expr* argument = trait->getArgumentExpr();
  // For an expression operand the parentheses belong to the operand and not to `sizeof`. They are
  // taken as the argument list, so `sizeof(x)` looks like `sizeof(int)`, while `sizeof x` gets
  // just an `expr`.
  if (const auto* paren = dyn_cast<clang::ParenExpr>(argument)) {
    const std::optional<ByteRange> parens = Range(paren);
    if (parens) MarkArgumentList(parens->begin, parens->end, {paren->getSubExpr()});
    return;
  }
  MarkExpr(argument);
}

// `T(a, b)` or `T{a, b}` written as an expression.
void Marker::MarkConstructorCall(const clang::Expr* expression, clang::SourceRange parens,
                                 const std::vector<const clang::Expr*>& arguments) {
  const std::optional<ByteRange> range = Range(expression);
  const std::optional<std::size_t> open = Offset(parens.getBegin());
  const std::optional<std::size_t> close = TokenEnd(parens.getEnd());
  if (!range || !open || !close || *open < range->begin) return;
  Add(range, "call");
  // The name is what stands before the opening bracket, with blanks in between trimmed, so `T (a)`
  // yields `T`.
  MarkNameRange(ByteRange{range->begin, text_.TrimEnd(range->begin, *open)});
  MarkArgumentList(*open, *close, arguments);
}

// `<lambda><capture>[...]</capture><parameter_list>(...)</parameter_list>
// <block>...</block></lambda>`.
void Marker::MarkLambda(const clang::LambdaExpr* lambda) {
  const std::optional<ByteRange> range = Range(lambda);
  const std::optional<ByteRange> introducer = Range(lambda->getIntroducerRange());
  if (!range || !introducer) return;
  Add(range, "lambda");
  Add(introducer, "capture");
  // `[=]`, `[&]`, `[&, n]`: the default is an argument holding its sigil as a modifier.
  if (lambda->getCaptureDefault() != clang::LCD_None) {
    const std::optional<ByteRange> sigil = CharAt(lambda->getCaptureDefaultLoc());
    // The sigil must lie strictly between the brackets. For `[&, n]` the introducer is 0 to 6 and
    // the sigil 1 to 2.
    if (sigil && sigil->begin > introducer->begin && sigil->end < introducer->end) {
      Add(sigil, "argument");
      Add(sigil, "modifier");
    }
  }
  // Variables caught through `[=]` or `[&]` have no text in the introducer, so only the captures
  // written out are visited.
  for (const clang::LambdaCapture& capture : lambda->explicit_captures()) {
    const std::optional<ByteRange> at = TokenAt(capture.getLocation());
    if (!at || at->begin < introducer->begin || at->end > introducer->end) continue;
    // `&x` and `=`: the sigil stays text beside the name.
    Add(at, "argument");
    if (capture.capturesVariable() || capture.capturesThis()) Add(at, "name");
  }
  const clang::CXXMethodDecl* call = lambda->getCallOperator();
  // A lambda such as `[] { }` has a call operator but no written parentheses, so it gets no
  // parameter list.
  if (call && lambda->hasExplicitParameters())
    if (const clang::FunctionTypeLoc type = call->getFunctionTypeLoc()) {
      const std::optional<std::size_t> open = Offset(type.getLParenLoc());
      const std::optional<std::size_t> close = TokenEnd(type.getRParenLoc());
      if (open && close && *open >= introducer->end && *close <= range->end)
        MarkParameterDecls(call->parameters(), *open, *close);
    }
  MarkStatement(lambda->getBody());
}

// `.field = value` and `[index] = value` inside an initialiser list: each designator in
// `designator`, the value marked as any expression.
void Marker::MarkDesignatedInit(const clang::DesignatedInitExpr* designated) {
  for (const clang::DesignatedInitExpr::Designator& designator : designated->designators()) {
    if (designator.isFieldDesignator()) {
      const std::optional<std::size_t> dot = Offset(designator.getDotLoc());
      const std::optional<ByteRange> field = TokenAt(designator.getFieldLoc());
      if (!field) continue;
      // The GNU form `field: value` has no dot, and the designator then starts at the field name.
      Add(dot.value_or(field->begin), field->end, "designator");
      Add(field, "name");
    } else {
      const std::optional<std::size_t> open = Offset(designator.getLBracketLoc());
      const std::optional<std::size_t> close = TokenEnd(designator.getRBracketLoc());
      if (!open || !close) continue;
      Add(*open, *close, "designator");
      Add(*open, *close, "index");
      if (designator.isArrayDesignator())
        MarkExpr(designated->getArrayIndex(designator));
      else if (designator.isArrayRangeDesignator()) {
        // A GNU range such as `[1 ... 3]` puts two expressions into the one `index`.
        MarkExpr(designated->getArrayRangeStart(designator));
        MarkExpr(designated->getArrayRangeEnd(designator));
      }
    }
  }
  // MarkFlat is enough here: for a list element, MarkInitList has already opened an `expr` that
  // holds the designators and the value together.
  MarkFlat(designated->getInit());
}

// `new (place) T[n](args)`: the operator, the placement arguments, the type, the
// array size as an index and the initialiser's arguments.
void Marker::MarkNew(const clang::CXXNewExpr* allocation) {
  const std::optional<ByteRange> range = Range(allocation);
  if (!range) return;
  std::optional<std::size_t> afterNew;
  // The expression can start with `::`, so the keyword is searched for, and only the first `new`
  // counts, as the arguments may hold others.
  for (const RawToken& token : Tokens(range->begin, range->end)) {
    if (token.text == "new") {
      Add(token.begin, token.end, "operator");
      afterNew = token.end;
      break;
    }
  }
  if (afterNew && allocation->getNumPlacementArgs() > 0) {
    // The parentheses of the placement list are found in the text: the opening one after `new`,
    // the closing one after the last argument. `*close` is the offset of `)` itself, hence the `+
    // 1` when the list is marked.
    const std::optional<std::size_t> open = text_.Expect(*afterNew, '(');
    const std::optional<ByteRange> last =
        Range(allocation->getPlacementArg(allocation->getNumPlacementArgs() - 1));
    const std::optional<std::size_t> close = last ? text_.Expect(last->end, ')') : std::nullopt;
    if (open && close && *close < range->end) {
      std::vector<const clang::Expr*> placement;
      for (unsigned i = 0; i < allocation->getNumPlacementArgs(); ++i)
        placement.push_back(allocation->getPlacementArg(i));
      MarkArgumentList(*open, *close + 1, placement);
    }
  }
  std::optional<ByteRange> type;
  if (const clang::TypeSourceInfo* info = allocation->getAllocatedTypeSourceInfo()) {
    type = Range(info->getTypeLoc().getSourceRange());
    if (type) {
      Add(type, "type");
      MarkTypeTokens(type->begin, type->end);
    }
  }
  std::size_t afterType = type ? type->end : range->end;
  if (allocation->isArray() && type) {
    const llvm::Optional<const clang::Expr*> size = allocation->getArraySize();
    // The size can be missing, as in `new int[]{1, 2}`. `close` is set only when there is a size
    // range, so `*size` is not null where it is marked below.
    const std::optional<ByteRange> sizeRange = size && *size ? Range(Strip(*size)) : std::nullopt;
    const std::optional<std::size_t> open = text_.Expect(type->end, '[');
    const std::optional<std::size_t> close =
        sizeRange ? text_.Expect(sizeRange->end, ']') : std::nullopt;
    if (open && close && *close < range->end) {
      Add(*open, *close + 1, "index");
      MarkExpr(*size);
      // The search for a braced initialiser must start after the brackets. In `new int[4]{1}` the
      // type ends at 7, `]` is at 9, and `afterType` becomes 10, where the `{` stands.
      afterType = *close + 1;
    }
  }
  const clang::Expr* initializer = allocation->getInitializer();
  if (!initializer) return;
  const clang::SourceRange direct = allocation->getDirectInitRange();
  // Only the parenthesised form has this range. A plain `new T` can also carry an initialiser, an
  // implicit constructor call, so without the range a `{` must follow in the text before anything
  // is marked.
  if (direct.isValid()) {
    const std::optional<std::size_t> open = Offset(direct.getBegin());
    const std::optional<std::size_t> close = TokenEnd(direct.getEnd());
    if (open && close) MarkArgumentList(*open, *close, InitArguments(initializer));
  } else if (text_.Expect(afterType, '{')) {
    MarkFlat(initializer);
  }
}

// `(struct S){ .f = &x }`: the type in its parentheses, then the initialiser list.
void Marker::MarkCompoundLiteral(const clang::CompoundLiteralExpr* literal) {
  const std::optional<ByteRange> range = Range(literal);
  const std::optional<std::size_t> open = Offset(literal->getLParenLoc());
  const clang::TypeSourceInfo* info = literal->getTypeSourceInfo();
  const std::optional<ByteRange> type =
      info ? Range(info->getTypeLoc().getSourceRange()) : std::nullopt;
  // The literal has to start with its own `(` and hold the type entirely inside; otherwise only
  // the initialiser is marked.
  if (range && open && type && *open == range->begin && type->begin > *open &&
      type->end < range->end) {
    Add(range, "compound_literal");
    Add(type, "type");
    MarkTypeTokens(type->begin, type->end);
  }
  MarkFlat(literal->getInitializer());
}

// `va_arg(ap, T)`, usually a macro use: a call whose arguments are the list's
// expression and the type, each in `expr`.
bool Marker::MarkVaArg(const clang::VAArgExpr* argument) {
  const std::optional<ByteRange> range = Range(argument);
  if (!range) return false;
  // The parts are found by tokens, since clang's node describes the expansion and not the text. On
  // false nothing has been added, and MarkFlat goes on to try it as an ordinary macro use.
  const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
  if (tokens.size() < 4 || tokens[0].kind != clang::tok::raw_identifier ||
      tokens[1].kind != clang::tok::l_paren || tokens.back().kind != clang::tok::r_paren ||
      MatchClose(tokens, 1, tokens.size()) != tokens.size())
    return false;
  std::size_t comma = 0;
  int depth = 0;
  // Stops at the first comma outside nested brackets; 0 can mean "none yet" because tokens 0 and 1
  // are the name and the `(`. In `va_arg(ap, int)` the comma is token 3 of 0 to 5.
  for (std::size_t i = 2; i + 1 < tokens.size() && comma == 0; ++i) {
    const TokenKind kind = tokens[i].kind;
    if (kind == clang::tok::l_paren || kind == clang::tok::l_square) ++depth;
    if (kind == clang::tok::r_paren || kind == clang::tok::r_square) --depth;
    if (kind == clang::tok::comma && depth == 0) comma = i;
  }
  // Both sides of the comma need at least one token: `comma <= 2` means no comma or nothing before
  // it, and the second test catches `va_arg(ap,)`, where 3 + 2 reaches the size 5.
  if (comma <= 2 || comma + 2 >= tokens.size()) return false;
  Add(range, "call");
  Add(tokens[0].begin, tokens[0].end, "name");
  Add(tokens[1].begin, range->end, "argument_list");
  const ByteRange list{tokens[2].begin, tokens[comma - 1].end};
  Add(list, "argument");
  const std::optional<ByteRange> written = Range(Strip(argument->getSubExpr()));
  // The parts of the first argument are marked only when clang's range matches the written text
  // exactly; otherwise it gets a bare `expr` without parts.
  if (written && written->begin == list.begin && written->end == list.end)
    MarkExpr(argument->getSubExpr());
  else
    Add(list, "expr");
  const ByteRange type{tokens[comma + 1].begin, tokens[tokens.size() - 2].end};
  Add(type, "argument");
  Add(type, "expr");
  MarkTypeTokens(type.begin, type.end);
  return true;
}

}  // namespace detail

}  // namespace VantorFrontend
