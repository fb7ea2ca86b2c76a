// MarkupTree.hpp - one top-level construct of a unit as a small element tree.
//
// The whole-program analysis reads a construct (a function, a declaration, a
// struct) after it has closed, with all its parts at hand: expressions are
// flat in the markup, and telling a load from a store or a call's callee from
// its arguments needs the neighbours of each part. MarkupTreePolicy builds one
// tree per construct from the dispatched events; consumers walk it and drop
// it. Nodes live in one arena and their text in one pool, so building a tree
// allocates a handful of times however large the construct. Policies layer;
// the tree owns its nodes and text and is an ordinary value type.
#ifndef VANTOR_POLICIES_MARKUPTREE_HPP
#define VANTOR_POLICIES_MARKUPTREE_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VantorPolicies {

/// The elements the analysis tells apart; every other element is Other (its
/// text and children are kept). Text is a run of character data.
enum class Tag : std::uint8_t {
  Text,
  Other,
  Preprocessor,  ///< any cpp: element; consumers skip its subtree
  Comment,
  Decl,
  DeclStmt,
  Expr,
  ExprStmt,
  Name,
  Operator,
  Literal,
  Modifier,
  Specifier,
  Type,
  Init,
  Index,
  Call,
  ArgumentList,
  Argument,
  ParameterList,
  Parameter,
  Function,
  FunctionDecl,
  Constructor,
  ConstructorDecl,
  Destructor,
  DestructorDecl,
  Block,
  BlockContent,
  Return,
  Class,
  Struct,
  Union,
  Enum,
  SuperList,
  Super,
  Public,
  Private,
  Protected,
  Typedef,
  Template,
  Namespace,
  Extern,
  IfStmt,
  If,
  Else,
  Condition,
  While,
  For,
  Do,
  Switch,
  Case,
  Control,
  Incr,
  Range,
  Cast,
  Sizeof,
  Lambda,
  Capture,
  Designator,
  Macro,
  Using,
  MemberInitList,
  Label,
  Goto,
};

/// The tag of an element by its qualified name.
Tag TagOf(std::string_view qualifiedName);

/// The local names of the elements with a tag of their own that the
/// dispatcher does not know by itself: they must be registered with it
/// (VarselEventDispatcher::AddEvent) for their events to arrive. Includes
/// the preprocessor directives and comments, whose text must not mix with
/// the code around them.
const std::vector<std::string>& ElementsToRegister();

using NodeIndex = std::uint32_t;
inline constexpr NodeIndex kNoIndex = ~NodeIndex(0);

/// The tree of one construct. Node 0 is the construct itself.
class MarkupTree {
 public:
  struct Node {
    Tag tag = Tag::Other;
    NodeIndex parent = kNoIndex;
    NodeIndex firstChild = kNoIndex;
    NodeIndex lastChild = kNoIndex;
    NodeIndex next = kNoIndex;
    /// Text nodes: the text. Elements: the value of their "type" attribute
    /// (literal kinds, cast kinds, "prev", "pseudo", "generic", ...).
    std::uint32_t textBegin = 0;
    std::uint32_t textLength = 0;
    /// The source line of the element's position mark; 0 without marks.
    int line = 0;
  };

  void Clear();
  bool Empty() const { return nodes_.empty(); }
  std::size_t Size() const { return nodes_.size(); }

  /// @name Building, in document order
  /// @{
  NodeIndex OpenElement(Tag tag, int line);
  void CloseElement();
  /// Appends text to the open element (merging with a text node just before).
  void AddText(std::string_view text);
  /// Sets the "type" attribute value of the open element.
  void SetType(std::string_view value);
  /// Sets the file the construct's position marks name (`pos:file`).
  void SetFile(std::string_view file) { file_.assign(file); }
  /// The open element, kNoIndex when none is open.
  NodeIndex Current() const { return current_; }
  /// @}

  /// @name Reading
  /// @{
  const Node& At(NodeIndex index) const { return nodes_[index]; }
  Tag TagAt(NodeIndex index) const { return nodes_[index].tag; }
  /// A text node's text, or an element's "type" attribute.
  std::string_view Text(NodeIndex index) const {
    const Node& node = nodes_[index];
    return std::string_view(pool_.data() + node.textBegin, node.textLength);
  }
  NodeIndex FirstChild(NodeIndex index) const { return nodes_[index].firstChild; }
  NodeIndex Next(NodeIndex index) const { return nodes_[index].next; }
  /// The first child element with the tag, kNoIndex when none.
  NodeIndex Child(NodeIndex index, Tag tag) const;
  /// All text below the node, in order, as written in the source
  /// (preprocessor lines and comments left out).
  std::string SourceText(NodeIndex index) const;
  /// The file the position mark of the construct names (its `pos:file`, or that of a
  /// mark before it in the unit); empty when no mark of the unit named one: the
  /// unit's own file. Its lines are lines of that file.
  const std::string& File() const { return file_; }
  /// The text of the node's text children and the text below its Name
  /// children, without blanks: the identifier a name element spells.
  std::string Spelling(NodeIndex index) const;
  /// @}

 private:
  void AppendSourceText(NodeIndex index, std::string& out) const;

  std::vector<Node> nodes_;
  std::string pool_;
  std::string file_;
  NodeIndex current_ = kNoIndex;
};

}  // namespace VantorPolicies

#endif  // VANTOR_POLICIES_MARKUPTREE_HPP
