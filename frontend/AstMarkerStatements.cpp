// AstMarkerStatements.cpp - statements: blocks and bodies, conditions, branches, loops,
// labels and jumps, and the statements a macro use writes. Part of the Marker of
// AstMarkerImpl.hpp.
#include "frontend/AstMarkerImpl.hpp"

namespace VantorFrontend {
namespace detail {

// ----- statements ----------------------------------------------------------------------------

// Where a statement ends, its semicolon included.
std::optional<std::size_t> Marker::StatementEnd(const clang::Stmt* statement) const {
  // The kinds tested below must stay ahead of the general path at the bottom, which looks for a
  // semicolon after the statement's range. For a block, a declaration or an empty statement it
  // could take a second semicolon: in `{ };` or `int a;;` the last one is a statement of its own.
  if (!statement) return std::nullopt;
  if (const auto* compound = dyn_cast<clang::CompoundStmt>(statement))
    return TokenEnd(compound->getRBracLoc());
  // An if ends where its last branch ends. With an `else if` chain the recursion walks down every
  // link, so the first if of the chain reports the end of the whole chain.
  if (const auto* branch = dyn_cast<clang::IfStmt>(statement))
    return StatementEnd(branch->getElse() ? branch->getElse() : branch->getThen());
  if (const auto* loop = dyn_cast<clang::WhileStmt>(statement))
    return StatementEnd(loop->getBody());
  if (const auto* loop = dyn_cast<clang::ForStmt>(statement)) return StatementEnd(loop->getBody());
  if (const auto* loop = dyn_cast<clang::CXXForRangeStmt>(statement))
    return StatementEnd(loop->getBody());
  if (const auto* choice = dyn_cast<clang::SwitchStmt>(statement))
    return StatementEnd(choice->getBody());
  // A label ends with the statement it labels, although the element marked for it stops at the
  // colon.
  if (const auto* label = dyn_cast<clang::LabelStmt>(statement))
    return StatementEnd(label->getSubStmt());
  if (const auto* label = dyn_cast<clang::SwitchCase>(statement))
    return StatementEnd(label->getSubStmt());
  // Clang's end location for a declaration statement is already its semicolon, so none is searched
  // for.
  if (const auto* declaration = dyn_cast<clang::DeclStmt>(statement))
    return TokenEnd(declaration->getEndLoc());
  if (const auto* empty = dyn_cast<clang::NullStmt>(statement))
    return TokenEnd(empty->getSemiLoc());
  const std::optional<ByteRange> range = Range(statement);
  // A statement that a macro use writes with its semicolon (`FAIL(2)` for a body
  // `fail(x);`) ends where the use ends; a semicolon written after the use is a
  // statement of its own.
  if (!range) return StatementMacroUse(statement);
  // Clang's range for an expression or a jump leaves out the semicolon. For `f(x);` at offset 0
  // the range is [0, 4), the semicolon is found at 4 and the end is 5.
  if (const std::optional<std::size_t> semicolon = text_.Expect(range->end, ';'))
    return *semicolon + 1;
  return range->end;
}

// The macro use that writes the whole of statement, when one use does: its end.
std::optional<std::size_t> Marker::StatementMacroUse(const clang::Stmt* statement) const {
  const clang::SourceRange range = statement->getSourceRange();
  // Both ends must come from the same expansion. In `A() + B()` each end lies in a macro, but in
  // two different uses, so neither use writes the whole statement. The expansion location is that
  // of the outermost use, so nested macros count as one.
  if (!range.getBegin().isMacroID() || !range.getEnd().isMacroID() ||
      sources_.getExpansionLoc(range.getBegin()) != sources_.getExpansionLoc(range.getEnd()))
    return std::nullopt;
  const std::optional<ByteRange> use = MacroUseOf(range.getBegin());
  if (!use) return std::nullopt;
  return use->end;
}

// A body: a block as written, or a pseudo block around a single statement.
void Marker::MarkBody(const clang::Stmt* body) {
  if (!body) return;
  if (!isa<clang::CompoundStmt>(body)) {
    std::optional<ByteRange> range = Range(body);
    // MacroUseOf is given only the beginning of the body, so StatementMacroUse first has to
    // confirm that the same use also writes its end.
    if (!range && StatementMacroUse(body)) range = MacroUseOf(body->getBeginLoc());
    const std::optional<std::size_t> end = StatementEnd(body);
    if (range && end) {
      // With no braces to leave out, both elements get the same span. The end comes from
      // StatementEnd and not from the range, so that the semicolon falls inside the pseudo block.
      Add(range->begin, *end, "block", " type=\"pseudo\"");
      Add(range->begin, *end, "block_content");
    }
  }
  // Runs for both forms: a real block gets its elements in MarkStatement, and a single statement
  // is nested inside the pseudo block just added. It also runs when no span was found for that
  // block.
  MarkStatement(body);
}

// `(<expr>...</expr>)` or a declaration in a condition.
void Marker::MarkCondition(clang::SourceLocation open, clang::SourceLocation close,
                           const clang::Expr* condition, const clang::VarDecl* variable) {
  const std::optional<std::size_t> begin = Offset(open);
  const std::optional<std::size_t> end = TokenEnd(close);
  // The element includes both parentheses. The content is marked below even if one of them has no
  // offset.
  if (begin && end) Add(*begin, *end, "condition");
  MarkConditionContent(condition, variable);
}

// A declared variable takes precedence over the expression. For `if (T* p = next())` Clang also
// supplies a condition, but that is only an implicit read of `p` with no text of its own, so the
// declarator is marked instead.
void Marker::MarkConditionContent(const clang::Expr* condition, const clang::VarDecl* variable) {
  if (variable) {
    if (const std::optional<ByteRange> range = Range(variable->getSourceRange()))
      MarkDeclarator(variable, range->begin, true, std::nullopt);
  } else if (condition) {
    MarkExpr(condition);
  }
}

// Marks one link of an if chain and calls itself for the next. elseBegin is empty for the first
// link and otherwise holds the offset of the `else` before this `if`. Only the first link adds
// `if_stmt`, so the links become siblings inside one element. In `if (a) x(); else if (b) y();`
// the `if_stmt` is [0, 28), the first `if` is [0, 11) and the `elseif` is [12, 28).
void Marker::MarkIf(const clang::IfStmt* branch, std::optional<std::size_t> elseBegin) {
  const std::optional<std::size_t> begin = Offset(branch->getIfLoc());
  const std::optional<std::size_t> end = StatementEnd(branch);
  const std::optional<std::size_t> thenEnd = StatementEnd(branch->getThen());
  // All three offsets are required before anything is added, so no link is left half marked.
  if (!begin || !end || !thenEnd) return;
  if (elseBegin) {
    Add(*elseBegin, *thenEnd, "if", " type=\"elseif\"");
  } else {
    Add(*begin, *end, "if_stmt");
    Add(*begin, *thenEnd, "if");
  }
  MarkCondition(branch->getLParenLoc(), branch->getRParenLoc(), branch->getCond(),
                branch->getConditionVariable());
  MarkBody(branch->getThen());
  const clang::Stmt* otherwise = branch->getElse();
  if (!otherwise) return;
  const std::optional<std::size_t> elseAt = Offset(branch->getElseLoc());
  if (!elseAt) return;
  if (const auto* chained = dyn_cast<clang::IfStmt>(otherwise)) {
    // The chained if goes straight to MarkIf and not through MarkBody, which would wrap it in a
    // pseudo block and give it an `if_stmt` of its own.
    MarkIf(chained, elseAt);
    return;
  }
  if (const std::optional<std::size_t> elseEnd = StatementEnd(otherwise))
    Add(*elseAt, *elseEnd, "else");
  MarkBody(otherwise);
}

// Works from left to right, because each semicolon is searched for from the end of the part before
// it. The semicolons belong to the elements they close: in `for (i = 0; i < n; ++i)` `control` is
// [4, 23), `init` is [5, 11), `condition` is [12, 18) and `incr` is [19, 22).
void Marker::MarkFor(const clang::ForStmt* loop) {
  const std::optional<std::size_t> begin = Offset(loop->getForLoc());
  const std::optional<std::size_t> end = StatementEnd(loop);
  const std::optional<std::size_t> open = Offset(loop->getLParenLoc());
  const std::optional<std::size_t> close = Offset(loop->getRParenLoc());
  if (!begin || !end || !open || !close) return;
  Add(*begin, *end, "for");
  Add(*open, *close + 1, "control");
  std::optional<std::size_t> firstSemicolon;
  if (const auto* declaration = dyn_cast_or_null<clang::DeclStmt>(loop->getInit())) {
    const std::optional<ByteRange> range = Range(declaration);
    if (range) {
      Add(range, "init");
      std::vector<const clang::Decl*> group(declaration->decl_begin(), declaration->decl_end());
      MarkDeclarators(group, range->begin, nullptr);
      // The range of a declaration includes its semicolon, so the last byte is the semicolon
      // itself. An expression's range does not, which is why the next branch has to search for it.
      firstSemicolon = range->end - 1;
    }
  } else if (const auto* expression = dyn_cast_or_null<clang::Expr>(loop->getInit())) {
    const std::optional<ByteRange> range = Range(expression);
    if (range) firstSemicolon = text_.Expect(range->end, ';');
    if (range && firstSemicolon) {
      Add(range->begin, *firstSemicolon + 1, "init");
      MarkExpr(expression);
    }
  } else {
    // An empty part still gets its element. `for (;;)` yields `init` [5, 6), `condition` [6, 7)
    // and an `incr` of no length at 7.
    firstSemicolon = text_.Expect(*open + 1, ';');
    if (firstSemicolon) Add(*firstSemicolon, *firstSemicolon + 1, "init");
  }
  // The search for the second semicolon starts from the first, so without it marking stops here,
  // after `for` and `control`.
  if (!firstSemicolon) return;
  std::optional<std::size_t> secondSemicolon;
  const clang::Expr* condition = loop->getCond();
  const clang::VarDecl* variable = loop->getConditionVariable();
  // The variable is tested first for the same reason as in MarkConditionContent: its range covers
  // the written declaration.
  const std::optional<ByteRange> conditionRange = variable    ? Range(variable->getSourceRange())
                                                  : condition ? Range(condition)
                                                              : std::nullopt;
  if (conditionRange) {
    secondSemicolon = text_.Expect(conditionRange->end, ';');
    if (secondSemicolon) Add(conditionRange->begin, *secondSemicolon + 1, "condition");
    MarkConditionContent(condition, variable);
  } else {
    secondSemicolon = text_.Expect(*firstSemicolon + 1, ';');
    if (secondSemicolon) Add(*secondSemicolon, *secondSemicolon + 1, "condition");
  }
  if (const clang::Expr* increment = loop->getInc()) {
    if (const std::optional<ByteRange> range = Range(increment)) {
      Add(range, "incr");
      MarkExpr(increment);
    }
  } else {
    // A missing increment has no semicolon to hold, so its element is empty and sits just before
    // the closing parenthesis.
    Add(*close, *close, "incr");
  }
  MarkBody(loop->getBody());
}

// `for (<init><decl>...</decl></init> : <range><expr>...</expr></range>)`.
void Marker::MarkRangeFor(const clang::CXXForRangeStmt* loop) {
  const std::optional<std::size_t> begin = Offset(loop->getForLoc());
  const std::optional<std::size_t> end = StatementEnd(loop);
  const std::optional<std::size_t> colon = Offset(loop->getColonLoc());
  const std::optional<std::size_t> close = Offset(loop->getRParenLoc());
  const std::optional<std::size_t> keywordEnd = TokenEnd(loop->getForLoc());
  if (!begin || !end || !colon || !close || !keywordEnd) return;
  Add(*begin, *end, "for");
  // Clang records no location for the opening parenthesis of a range-for, so it is searched for
  // after the keyword. One found beyond the colon cannot belong to this head.
  const std::optional<std::size_t> open = text_.Expect(*keywordEnd, '(');
  if (!open || *open > *colon) return;
  Add(*open, *close + 1, "control");
  if (const clang::Stmt* init = loop->getInit()) MarkStatement(init);
  const clang::VarDecl* variable = loop->getLoopVariable();
  const std::optional<ByteRange> variableRange =
      variable ? Range(variable->getSourceRange()) : std::nullopt;
  if (variableRange && variableRange->begin < *colon) {
    // Only the beginning of the variable's range is used, since its initialiser is not written
    // here. The end is taken from the text before the colon. In `for (int x : v)` the colon is at
    // 11, so `init` is [5, 10), and the range expression is [13, 14).
    const std::size_t declEnd = text_.TrimEnd(variableRange->begin, *colon);
    Add(variableRange->begin, declEnd, "init");
    MarkLoopVariable(variable, variableRange->begin, declEnd);
  }
  const std::size_t rangeBegin = text_.SkipBlank(*colon + 1);
  const std::size_t rangeEnd = text_.TrimEnd(rangeBegin, *close);
  if (rangeEnd > rangeBegin) {
    Add(rangeBegin, rangeEnd, "range");
    // getRangeInit gives the expression as the source has it, not the hidden variables Clang
    // builds to run the loop.
    MarkExpr(loop->getRangeInit());
  }
  MarkBody(loop->getBody());
}

// The variable of a range-for: its type and name (its initialiser is implicit).
void Marker::MarkLoopVariable(const clang::VarDecl* variable, std::size_t begin, std::size_t end) {
  Add(begin, end, "decl");
  const std::optional<ByteRange> name = TokenAt(variable->getLocation());
  // The name must lie inside the declaration, because the type is taken to be everything from
  // begin up to the name. For `int x` at 5 the name is [9, 10) and the type [5, 8).
  if (!name || name->begin < begin || name->end > end) return;
  const std::size_t typeEnd = text_.TrimEnd(begin, name->begin);
  if (typeEnd > begin) {
    Add(begin, typeEnd, "type");
    MarkTypeTokens(begin, typeEnd);
  }
  Add(name, "name");
}

// A loop or branch that a macro use writes, with the body written after it
// (`list_for_each(pos, head) { ... }`): the use as written, then the body.
bool Marker::MarkMacroStatement(const clang::Stmt* statement) {
  const clang::Stmt* body = nullptr;
  if (const auto* loop = dyn_cast<clang::ForStmt>(statement))
    body = loop->getBody();
  else if (const auto* loop = dyn_cast<clang::WhileStmt>(statement))
    body = loop->getBody();
  else if (const auto* loop = dyn_cast<clang::CXXForRangeStmt>(statement))
    body = loop->getBody();
  else if (const auto* choice = dyn_cast<clang::SwitchStmt>(statement))
    body = choice->getBody();
  else if (const auto* branch = dyn_cast<clang::IfStmt>(statement))
    return MarkMacroIf(branch);
  // Statement kinds without a case above are left to MarkStatementInsideMacro, which MarkStatement
  // tries next.
  if (!body) return false;
  const std::optional<ByteRange> use = MacroUseOf(statement->getBeginLoc());
  const std::optional<ByteRange> bodyRange = Range(body);
  // The body must be real source text that starts after the use. A body passed as a macro argument
  // lies inside the use and is rejected. Nothing has been added yet, so the caller can still try
  // another way.
  if (!use || !bodyRange || !text_.IsWritten(body->getSourceRange()) || bodyRange->begin < use->end)
    return false;
  MarkMacroUse(use);
  MarkBody(body);
  return true;
}

// An if whose head a macro use writes (`IF_ON(x) a(); else b();`): an `if_stmt` whose
// `if` holds the use as written and the body, with the `else` written after it.
bool Marker::MarkMacroIf(const clang::IfStmt* branch) {
  const clang::Stmt* then = branch->getThen();
  const std::optional<ByteRange> use = MacroUseOf(branch->getBeginLoc());
  const std::optional<ByteRange> thenRange = Range(then);
  // Every return of false comes before the first Add, because MarkStatement then goes on to mark
  // the same statement by other means and would otherwise mark it twice.
  if (!use || !then || !thenRange || !text_.IsWritten(then->getSourceRange()) ||
      thenRange->begin < use->end)
    return false;
  const std::optional<std::size_t> end = StatementEnd(branch);
  const std::optional<std::size_t> thenEnd = StatementEnd(then);
  if (!end || !thenEnd) return false;
  // In `IF_ON(x) a(); else b();` the use is [0, 8), the `if_stmt` [0, 23), the `if` [0, 13) and
  // the `else` [14, 23).
  Add(use->begin, *end, "if_stmt");
  Add(use->begin, *thenEnd, "if");
  MarkMacroUse(use);
  MarkBody(then);
  const clang::Stmt* otherwise = branch->getElse();
  const std::optional<std::size_t> elseAt = otherwise ? Offset(branch->getElseLoc()) : std::nullopt;
  if (!elseAt) return true;
  if (const auto* chained = dyn_cast<clang::IfStmt>(otherwise)) {
    MarkIf(chained, elseAt);
    return true;
  }
  if (const std::optional<std::size_t> elseEnd = StatementEnd(otherwise))
    Add(*elseAt, *elseEnd, "else");
  MarkBody(otherwise);
  return true;
}

// A statement that one macro use writes whole (`LOCK_ALL(m);`, a `do { } while (0)`
// from a macro): the use as written; one use writing several statements is marked once.
bool Marker::MarkStatementInsideMacro(const clang::Stmt* statement) {
  if (isa<clang::Expr>(statement)) return false;  // marked as an expression statement
  const clang::SourceRange range = statement->getSourceRange();
  if (!range.getBegin().isMacroID() || !range.getEnd().isMacroID() ||
      sources_.getExpansionLoc(range.getBegin()) != sources_.getExpansionLoc(range.getEnd()))
    return false;
  const std::optional<ByteRange> use = MacroUseOf(range.getBegin());
  if (!use) return false;
  // The set is keyed by the offset where the use begins. A later statement from the same use
  // returns true without marking, which tells MarkStatement that it is dealt with. Expression
  // statements share the set, so a macro writing `a = 1; return a;` is marked once.
  if (!declaringUses_.insert(use->begin).second) return true;
  MarkMacroUse(use);
  return true;
}

// Dispatches on the kind of statement and recurses into its parts; null is accepted, so callers
// may pass an absent child. Bodies of branches and loops go through MarkBody to get a pseudo block
// where needed, while children of a block or a label come straight back here.
void Marker::MarkStatement(const clang::Stmt* statement) {
  if (!statement) return;
  // The macro forms are tried first. A statement that merely begins with a macro, such as `LIMIT =
  // 3;`, is refused by both and falls through to the ordinary cases.
  if (statement->getBeginLoc().isMacroID() &&
      (MarkMacroStatement(statement) || MarkStatementInsideMacro(statement)))
    return;
  if (const auto* compound = dyn_cast<clang::CompoundStmt>(statement)) {
    const std::optional<std::size_t> open = Offset(compound->getLBracLoc());
    const std::optional<std::size_t> close = Offset(compound->getRBracLoc());
    if (open && close && *close >= *open) {
      Add(*open, *close + 1, "block");
      // The content excludes both braces, so `{}` at offset 0 gives a block of [0, 2) and an empty
      // content at 1.
      Add(*open + 1, *close, "block_content");
    }
    for (const clang::Stmt* child : compound->body()) MarkStatement(child);
  } else if (const auto* declaration = dyn_cast<clang::DeclStmt>(statement)) {
    MarkDeclStatement(declaration);
  } else if (const auto* result = dyn_cast<clang::ReturnStmt>(statement)) {
    Keyword(result->getReturnLoc(), statement, "return");
    if (result->getRetValue()) MarkExpr(result->getRetValue());
  } else if (const auto* branch = dyn_cast<clang::IfStmt>(statement)) {
    MarkIf(branch, std::nullopt);
  } else if (const auto* loop = dyn_cast<clang::WhileStmt>(statement)) {
    Keyword(loop->getWhileLoc(), statement, "while");
    MarkCondition(loop->getLParenLoc(), loop->getRParenLoc(), loop->getCond(),
                  loop->getConditionVariable());
    MarkBody(loop->getBody());
  } else if (const auto* loop = dyn_cast<clang::DoStmt>(statement)) {
    Keyword(loop->getDoLoc(), statement, "do");
    MarkBody(loop->getBody());
    // Clang keeps no location for the opening parenthesis of a do loop, so MarkCondition cannot be
    // used and the parenthesis is searched for after `while`.
    if (const std::optional<std::size_t> whileEnd = TokenEnd(loop->getWhileLoc())) {
      const std::optional<std::size_t> open = text_.Expect(*whileEnd, '(');
      const std::optional<std::size_t> close = TokenEnd(loop->getRParenLoc());
      if (open && close) Add(*open, *close, "condition");
    }
    MarkExpr(loop->getCond());
  } else if (const auto* loop = dyn_cast<clang::ForStmt>(statement)) {
    MarkFor(loop);
  } else if (const auto* loop = dyn_cast<clang::CXXForRangeStmt>(statement)) {
    MarkRangeFor(loop);
  } else if (const auto* choice = dyn_cast<clang::SwitchStmt>(statement)) {
    Keyword(choice->getSwitchLoc(), statement, "switch");
    MarkCondition(choice->getLParenLoc(), choice->getRParenLoc(), choice->getCond(),
                  choice->getConditionVariable());
    MarkBody(choice->getBody());
  } else if (const auto* label = dyn_cast<clang::CaseStmt>(statement)) {
    // The element covers the label only and the statement follows as a sibling. Clang nests
    // stacked labels, but the recursion flattens them: `case 1: case 2: f();` gives [0, 7), [8,
    // 15) and an `expr_stmt` of [16, 20).
    MarkCaseLabel(label->getKeywordLoc(), label->getColonLoc(), "case");
    if (label->getLHS()) MarkExpr(label->getLHS());
    MarkStatement(label->getSubStmt());
  } else if (const auto* label = dyn_cast<clang::DefaultStmt>(statement)) {
    MarkCaseLabel(label->getKeywordLoc(), label->getColonLoc(), "default");
    MarkStatement(label->getSubStmt());
  } else if (isa<clang::BreakStmt>(statement)) {
    Keyword(statement->getBeginLoc(), statement, "break");
  } else if (isa<clang::ContinueStmt>(statement)) {
    Keyword(statement->getBeginLoc(), statement, "continue");
  } else if (const auto* jump = dyn_cast<clang::GotoStmt>(statement)) {
    Keyword(jump->getGotoLoc(), statement, "goto");
    Add(TokenAt(jump->getLabelLoc()), "name");
  } else if (const auto* label = dyn_cast<clang::LabelStmt>(statement)) {
    const std::optional<ByteRange> name = TokenAt(label->getIdentLoc());
    if (name)
      if (const std::optional<std::size_t> colon = text_.Expect(name->end, ':')) {
        // The label element runs through the colon and the name stops before it: `done:` at 0
        // gives [0, 5) and [0, 4).
        Add(name->begin, *colon + 1, "label");
        Add(name, "name");
      }
    MarkStatement(label->getSubStmt());
  } else if (const auto* empty = dyn_cast<clang::NullStmt>(statement)) {
    Add(CharAt(empty->getSemiLoc()), "empty_stmt");
  } else if (const auto* expression = dyn_cast<clang::Expr>(statement)) {
    const std::optional<ByteRange> range = Range(expression);
    const std::optional<std::size_t> end = StatementEnd(statement);
    if (range && end) {
      Add(range->begin, *end, "expr_stmt");
    } else if (end) {
      // One macro use writes the statement, its semicolon included: the use as written.
      const std::optional<ByteRange> use = MacroUseOf(statement->getBeginLoc());
      // Inserting into the set both tests and records the use, so a second expression statement
      // from the same use adds nothing.
      if (use && declaringUses_.insert(use->begin).second) {
        Add(use->begin, *end, "expr_stmt");
        Add(use->begin, *end, "expr");
        MarkMacroUse(use);
      }
      // MarkExpr is skipped because the use has been marked as written, and the expression it
      // expands to has no range of its own here.
      return;
    }
    MarkExpr(expression);
  }
}

// A statement element from its keyword to its end, semicolon included.
void Marker::Keyword(clang::SourceLocation keyword, const clang::Stmt* statement,
                     const char* element) {
  const std::optional<std::size_t> begin = Offset(keyword);
  const std::optional<std::size_t> end = StatementEnd(statement);
  if (begin && end && *end >= *begin) Add(*begin, *end, element);
}

// Unlike Keyword, this ends at the colon and not at StatementEnd, which for a label would take in
// the labelled statement.
void Marker::MarkCaseLabel(clang::SourceLocation keyword, clang::SourceLocation colon,
                           const char* element) {
  const std::optional<std::size_t> begin = Offset(keyword);
  const std::optional<std::size_t> end = TokenEnd(colon);
  if (begin && end) Add(*begin, *end, element);
}

// Sorts the declarations of one statement into three: a tag defined within it, declarators that
// share a type as in `int a, *b;`, and the rest, which go to MarkDecl one by one. The declarators
// are then marked together under a single element.
void Marker::MarkDeclStatement(const clang::DeclStmt* statement) {
  const std::optional<ByteRange> range = Range(statement);
  if (!range) return;
  std::vector<const clang::Decl*> declarators;
  const clang::TagDecl* embedded = nullptr;
  for (const clang::Decl* decl : statement->decls()) {
    if (IsEmbeddedTag(decl))
      embedded = dyn_cast<clang::TagDecl>(decl);
    else if (IsDeclaratorGroupMember(decl))
      declarators.push_back(decl);
    else
      MarkDecl(decl);
  }
  // With no declarators there is no `decl_stmt` to add; a record found in the loop is marked by
  // itself.
  if (declarators.empty()) {
    if (const auto* record = dyn_cast_or_null<clang::RecordDecl>(embedded))
      MarkRecord(record, std::nullopt, true);
    return;
  }
  if (MarkDeclaredByMacro(declarators.front())) return;
  // The first declarator can decide for the group, since a `typedef` specifier applies to every
  // declarator of its declaration.
  const bool typedefs = isa<clang::TypedefDecl>(declarators.front());
  Add(range, typedefs ? "typedef" : "decl_stmt");
  MarkDeclarators(declarators, range->begin, embedded);
}

}  // namespace detail

}  // namespace VantorFrontend
