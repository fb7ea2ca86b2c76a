// MarkupTree.cpp - one top-level construct of a unit as a small element tree.
#include "policies/MarkupTree.hpp"

#include <unordered_map>

namespace VantorPolicies {

// Matches the whole qualified name exactly, case included. A name absent from the table gives
// Tag::Other, so an unknown element still gets a node and keeps its text and children.
Tag TagOf(std::string_view name) {
  static const std::unordered_map<std::string_view, Tag> kTags = {
      {"decl", Tag::Decl},
      {"decl_stmt", Tag::DeclStmt},
      {"expr", Tag::Expr},
      {"expr_stmt", Tag::ExprStmt},
      {"name", Tag::Name},
      {"operator", Tag::Operator},
      {"literal", Tag::Literal},
      {"modifier", Tag::Modifier},
      {"specifier", Tag::Specifier},
      {"type", Tag::Type},
      {"init", Tag::Init},
      {"index", Tag::Index},
      {"call", Tag::Call},
      {"argument_list", Tag::ArgumentList},
      {"argument", Tag::Argument},
      {"parameter_list", Tag::ParameterList},
      {"parameter", Tag::Parameter},
      {"function", Tag::Function},
      {"function_decl", Tag::FunctionDecl},
      {"constructor", Tag::Constructor},
      {"constructor_decl", Tag::ConstructorDecl},
      {"destructor", Tag::Destructor},
      {"destructor_decl", Tag::DestructorDecl},
      {"block", Tag::Block},
      {"block_content", Tag::BlockContent},
      {"return", Tag::Return},
      {"class", Tag::Class},
      {"struct", Tag::Struct},
      {"union", Tag::Union},
      {"enum", Tag::Enum},
      {"super_list", Tag::SuperList},
      {"super", Tag::Super},
      {"public", Tag::Public},
      {"private", Tag::Private},
      {"protected", Tag::Protected},
      {"typedef", Tag::Typedef},
      {"template", Tag::Template},
      {"namespace", Tag::Namespace},
      {"extern", Tag::Extern},
      {"if_stmt", Tag::IfStmt},
      {"if", Tag::If},
      {"else", Tag::Else},
      {"condition", Tag::Condition},
      {"while", Tag::While},
      {"for", Tag::For},
      {"do", Tag::Do},
      {"switch", Tag::Switch},
      {"case", Tag::Case},
      {"control", Tag::Control},
      {"incr", Tag::Incr},
      {"range", Tag::Range},
      {"cast", Tag::Cast},
      {"sizeof", Tag::Sizeof},
      {"lambda", Tag::Lambda},
      {"capture", Tag::Capture},
      {"designator", Tag::Designator},
      {"macro", Tag::Macro},
      {"using", Tag::Using},
      {"member_init_list", Tag::MemberInitList},
      {"label", Tag::Label},
      {"goto", Tag::Goto},
      {"comment", Tag::Comment},
  };
  // The prefix test comes before the lookup so that "cpp:if" becomes Preprocessor while plain "if"
  // becomes Tag::If. A bare "cpp:" has length 4, fails the size test and ends up as Other.
  if (name.size() > 4 && name.substr(0, 4) == "cpp:") return Tag::Preprocessor;
  const auto found = kTags.find(name);
  return found != kTags.end() ? found->second : Tag::Other;
}

// Directives are listed by local name, without the "cpp:" that TagOf tests for. Some entries, such
// as "break" and "class_decl", have no row in TagOf and become Other nodes.
const std::vector<std::string>& ElementsToRegister() {
  static const std::vector<std::string> kNames = {
      // Source elements the dispatcher has no state for.
      "block_content", "return", "union", "enum", "if_stmt", "else", "condition", "do", "switch",
      "case", "default", "control", "incr", "range", "cast", "sizeof", "lambda", "capture",
      "designator", "using", "namespace", "extern", "member_init_list", "label", "goto", "break",
      "continue", "comment", "class_decl", "struct_decl", "union_decl", "enum_decl",
      // Preprocessor directives (cpp:if and cpp:else arrive under if and else).
      "include", "define", "undef", "ifdef", "ifndef", "elif", "endif", "pragma", "error",
      "warning", "line", "empty"};
  return kNames;
}

void MarkupTree::Clear() {
  nodes_.clear();
  pool_.clear();
  file_.clear();
  // An index kept from the old tree would point into the emptied node list, so the next
  // OpenElement has to start a root.
  current_ = kNoIndex;
}

// The new node becomes the last child of the open element and then the open element itself. With
// nothing open it gets no parent and acts as a root.
NodeIndex MarkupTree::OpenElement(Tag tag, int line) {
  const NodeIndex index = static_cast<NodeIndex>(nodes_.size());
  Node node;
  node.tag = tag;
  node.parent = current_;
  node.line = line;
  nodes_.push_back(node);
  if (current_ != kNoIndex) {
    // Taken only after push_back, which may move the nodes and would leave an earlier reference
    // dangling.
    Node& parent = nodes_[current_];
    if (parent.lastChild == kNoIndex)
      parent.firstChild = index;
    else
      nodes_[parent.lastChild].next = index;
    parent.lastChild = index;
  }
  current_ = index;
  return index;
}

// Closing the root leaves no element open; a further call then does nothing.
void MarkupTree::CloseElement() {
  if (current_ != kNoIndex) current_ = nodes_[current_].parent;
}

void MarkupTree::AddText(std::string_view text) {
  if (current_ == kNoIndex || text.empty()) return;
  Node& parent = nodes_[current_];
  // Merging needs the last text to end exactly at the pool's end. With "a" at offset 0 and a pool
  // of size 1, adding "b" extends that node to length 2. If SetType has appended a value since,
  // the run would not be contiguous, so a new node is made.
  if (parent.lastChild != kNoIndex && nodes_[parent.lastChild].tag == Tag::Text &&
      nodes_[parent.lastChild].textBegin + nodes_[parent.lastChild].textLength == pool_.size()) {
    pool_.append(text.data(), text.size());
    nodes_[parent.lastChild].textLength += static_cast<std::uint32_t>(text.size());
    return;
  }
  // OpenElement makes the text node current; restoring the saved index keeps later children beside
  // the text, not below it.
  const NodeIndex saved = current_;
  const NodeIndex index = OpenElement(Tag::Text, nodes_[current_].line);
  nodes_[index].textBegin = static_cast<std::uint32_t>(pool_.size());
  nodes_[index].textLength = static_cast<std::uint32_t>(text.size());
  pool_.append(text.data(), text.size());
  current_ = saved;
}

// A second call on the same element repoints it to the newer value; the earlier characters stay in
// the pool, unreferenced.
void MarkupTree::SetType(std::string_view value) {
  if (current_ == kNoIndex) return;
  nodes_[current_].textBegin = static_cast<std::uint32_t>(pool_.size());
  nodes_[current_].textLength = static_cast<std::uint32_t>(value.size());
  pool_.append(value.data(), value.size());
}

// Looks at direct children only, not at deeper descendants.
NodeIndex MarkupTree::Child(NodeIndex index, Tag tag) const {
  for (NodeIndex child = FirstChild(index); child != kNoIndex; child = Next(child))
    if (TagAt(child) == tag) return child;
  return kNoIndex;
}

// Appends to out without clearing it, which lets the recursion build one string in document order.
// Only Text nodes contribute, so an element's "type" value never appears. The skip applies to
// children: a Preprocessor or Comment node passed as the index itself still yields its text.
void MarkupTree::AppendSourceText(NodeIndex index, std::string& out) const {
  for (NodeIndex child = FirstChild(index); child != kNoIndex; child = Next(child)) {
    const Tag tag = TagAt(child);
    if (tag == Tag::Text)
      out.append(Text(child));
    else if (tag != Tag::Preprocessor && tag != Tag::Comment)
      AppendSourceText(child, out);
  }
}

std::string MarkupTree::SourceText(NodeIndex index) const {
  std::string out;
  // A text node has no children, so the walk below would return an empty string for it.
  if (TagAt(index) == Tag::Text) return std::string(Text(index));
  AppendSourceText(index, out);
  return out;
}

// Works on the full SourceText, at every depth, and drops spaces, tabs and line ends wherever they
// stand: "unsigned int" becomes "unsignedint".
std::string MarkupTree::Spelling(NodeIndex index) const {
  std::string text = SourceText(index);
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

}  // namespace VantorPolicies
