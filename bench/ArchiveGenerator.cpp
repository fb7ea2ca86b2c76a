// bench/ArchiveGenerator.cpp - generates large, realistic Tessel archives.
//
// The shapes of the constructs come from TesselWriter; this file decides which constructs
// a unit holds. All choices are drawn from Random streams, never from <random>.
#include "bench/ArchiveGenerator.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vantor::bench {

namespace {

// Writes an archive of C and C++ units as Tessel XML until a byte target or a unit limit is
// reached. The constructor draws fixed pools of functions, types and globals from the seed, and
// the units pick from these pools, so the same names come up in many units. Generate calls
// WriteUnit with a running index, and each unit seeds its own random stream from the seed and that
// index, so its content does not depend on the units before it. WriteFunction collects the visible
// names in a BodyScope, WriteLocals fills it, and the statement writers draw operands from it. On
// request WritePointerCode adds code that links units to each other. Adding or removing a draw
// changes the choices after it in that stream.
constexpr const char* kVerbs[16] = {"read", "write", "push", "pop",  "find", "make",
                                    "swap", "merge", "scan", "link", "drop", "copy",
                                    "fill", "sort",  "walk", "init"};
constexpr const char* kNouns[16] = {"node", "list", "buf",  "item", "key", "tree",  "edge", "page",
                                    "slot", "cell", "pair", "map",  "set", "queue", "ring", "heap"};
constexpr const char* kTypeNouns[16] = {"Node", "List",  "Buffer", "Item", "Key",  "Tree",
                                        "Edge", "Page",  "Slot",   "Cell", "Pair", "Map",
                                        "Set",  "Queue", "Ring",   "Heap"};
// A type takes up to three neighbours from this ring of names; the constructor wraps the index at
// 8.
constexpr const char* kMembers[8] = {"head", "tail", "next",  "data",
                                     "cur",  "last", "owner", "link"};
// WriteLocals indexes this table and kPointers by the running number of the local, without a
// bounds check. The sizes must cover the largest counts it draws.
constexpr const char* kInts[4] = {"x0", "x1", "x2", "x3"};
constexpr const char* kPointers[5] = {"p0", "p1", "p2", "p3", "p4"};
// Indexed by nesting depth, like kCounters. WriteStatement opens if and for blocks at depths 0 to
// 2 only, so four entries are enough, and each level gets its own name instead of hiding the one
// outside it.
constexpr const char* kInner[4] = {"q0", "q1", "q2", "q3"};
constexpr const char* kCounters[4] = {"i", "j", "k", "n"};
// One name per parameter position; the longest parameter list the constructor draws has four.
constexpr const char* kParams[4] = {"a", "b", "c", "d"};
// These entries are written straight into the markup, so the angle brackets must already be XML
// entities here.
constexpr const char* kIncludes[6] = {"&lt;stdio.h&gt;", "&lt;stdlib.h&gt;", "&lt;string.h&gt;",
                                      "\"util.h\"",      "\"list.h\"",       "&lt;assert.h&gt;"};
constexpr const char* kWords[8] = {
    "keep the list sorted", "caller owns the result", "may return NULL", "fast path first",
    "see util.h",           "not thread safe",        "TODO: bounds",    "walks every entry"};

const TypeSpec kInt{};
const TypeSpec kIntPtr("int", "*");

Operand NumberOf(std::uint64_t value) { return Operand{Operand::Kind::Number, {}, {}, value}; }

}  // namespace

// The pools are filled here and not changed afterwards, so the references and pointers into them
// that the unit writers hold stay valid while the generator lives.
ArchiveGenerator::ArchiveGenerator(const ArchiveOptions& options, OutputSink& sink)
    : options_(options), sink_(sink), out_(sink, options.positions) {
  // The pools must not be empty, since their sizes serve as the bound of a draw and, in
  // PickFunction, as a divisor.
  if (options_.functionNames == 0) options_.functionNames = 1;
  // The pool is halved into structs and classes, and two is the least number that leaves one of
  // each.
  if (options_.classNames < 2) options_.classNames = 2;
  if (options_.globalNames == 0) options_.globalNames = 1;

  functions_.resize(options_.functionNames);
  for (std::uint32_t k = 0; k < options_.functionNames; ++k) {
    // Each function has a stream of its own, keyed by k, so a larger pool keeps the shapes of the
    // lower numbers. The constant differs from the one used for the classes, so that equal k do
    // not give both the same seed input.
    Random h(Mix(options_.seed ^ 0xF0F0F0F0ull, k));
    FunctionShape& f = functions_[k];
    // The number at the end makes the name unique even when verb and noun repeat, as in push_node3
    // and push_node17.
    f.name = std::string(kVerbs[h.Below(16)]) + "_" + kNouns[h.Below(16)] + std::to_string(k);
    // The cast needs ReturnKind to consist of the values 0 to 2.
    f.returns = static_cast<ReturnKind>(h.Below(3));
    // Repeated entries act as weights: of eight draws one gives no parameter, two give one, three
    // give two, one gives three and one gives four, which is 1.875 on average.
    static constexpr unsigned kCounts[8] = {0, 1, 1, 2, 2, 2, 3, 4};
    unsigned count = kCounts[h.Below(8)];
    for (unsigned i = 0; i < count; ++i) {
      std::uint32_t draw = h.Below(10);
      // Out of ten draws five give int *, two int, and one each char *, int & and const int &.
      ParamKind kind = draw < 5   ? ParamKind::IntPtr
                       : draw < 7 ? ParamKind::Int
                       : draw < 8 ? ParamKind::CharPtr
                       : draw < 9 ? ParamKind::IntRef
                                  : ParamKind::ConstIntRef;
      // C has no references, so one such parameter bars the function from C units; PickFunction
      // reads this flag.
      if (kind == ParamKind::IntRef || kind == ParamKind::ConstIntRef) f.cppOnly = true;
      f.params.push_back(kind);
    }
  }

  // An odd pool gives the extra entry to the classes: 5 names make 2 structs, numbers 0 and 1, and
  // 3 classes, numbers 2 to 4.
  std::uint32_t half = options_.classNames / 2;
  for (std::uint32_t k = 0; k < options_.classNames; ++k) {
    Random h(Mix(options_.seed ^ 0x0C1A55ull, k));
    ClassShape shape;
    shape.isClass = k >= half;
    shape.name = shape.isClass ? std::string(kTypeNouns[h.Below(16)]) + std::to_string(k)
                               : std::string(kNouns[h.Below(16)]) + "_rec" + std::to_string(k);
    unsigned first = h.Below(8);
    unsigned count = h.Between(1, 3);
    // Consecutive entries cannot repeat within one type, as count stays below 8. first = 6 and
    // count = 3 give owner, link and head.
    for (unsigned i = 0; i < count; ++i) shape.pointerMembers.push_back(kMembers[(first + i) % 8]);
    (shape.isClass ? classes_ : structs_).push_back(std::move(shape));
  }

  // Global names need no draw: noun and number both follow from k, so k = 17 is list_count17.
  for (std::uint32_t k = 0; k < options_.globalNames; ++k) {
    globals_.push_back(std::string(kNouns[k % 16]) + "_count" + std::to_string(k));
  }
}

// The head declares the macros EXPORT and LOCK for the whole archive; WriteUnit writes a use of
// LOCK into some units.
bool ArchiveGenerator::Generate() {
  sink_.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
      "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\">\n"
      "<macro-list token=\"EXPORT\" type=\"macro\"/>\n"
      "<macro-list token=\"LOCK\" type=\"macro\"/>\n");
  // Resetting the counter makes a further call number its units from 0 again.
  units_ = 0;
  // The limits are tested after a whole unit, so at least one is written, even with a target of 0,
  // and the output can pass the target by part of a unit and the closing tag. A maxUnits of 0
  // means no limit on the number. A failed sink ends the loop early.
  do {
    WriteUnit(units_++);
    if (options_.maxUnits != 0 && units_ >= options_.maxUnits) break;
  } while (sink_.BytesWritten() < options_.targetBytes && !sink_.Failed());
  sink_.Write("\n</unit>\n");
  return sink_.Flush();
}

// Writes one unit from start to end tag: includes, types, globals, prototypes, functions and, if
// asked for, the pointer code. Types come before the functions because these declare objects of
// them.
void ArchiveGenerator::WriteUnit(std::uint64_t index) {
  Random random(Mix(options_.seed, index + 1));
  // Only Mixed draws a number here, so units written with a fixed language read their stream one
  // step earlier from this point on.
  bool cpp = options_.languages == ArchiveOptions::Languages::Cpp ||
             (options_.languages == ArchiveOptions::Languages::Mixed && random.Chance(60));

  sink_.Write("\n<unit revision=\"1.0\" language=\"");
  sink_.Write(cpp ? "C++" : "C");
  sink_.Write("\" filename=\"src/");
  // Groups 64 units into each directory: index 130 gives 130 / 64 = 2 and so src/buf2/. The full
  // index in the file name keeps paths distinct even if the drawn noun repeats.
  sink_.Write(kNouns[(index / 64) % 16]);
  sink_.Decimal(index / 64);
  sink_.Put('/');
  sink_.Write(kNouns[random.Below(16)]);
  sink_.Put('_');
  sink_.Decimal(index);
  sink_.Write(cpp ? ".cpp\">" : ".c\">");
  out_.StartUnitLines();

  WriteIncludes(random, cpp);
  out_.NewLine(0);
  out_.NewLine(0);
  out_.Comment(kWords[random.Below(8)], true);

  // Types used by this unit; the last one also types the local objects of its functions.
  const ClassShape* objectType = nullptr;
  // Zero to two types. With none, objectType stays null and the functions of the unit get no local
  // object.
  unsigned types = random.Below(3);
  for (unsigned t = 0; t < types; ++t) {
    // Classes are drawn for C++ units only; a C unit takes a struct without spending a draw on the
    // choice. The reference points into the pool, so keeping its address after the loop is valid.
    const ClassShape& shape = (cpp && random.Chance(60)) ? classes_[random.Below(classes_.size())]
                                                         : structs_[random.Below(structs_.size())];
    out_.NewLine(0);
    out_.NewLine(0);
    WriteClass(shape, cpp);
    objectType = &shape;
  }
  if (cpp && random.Chance(15)) {
    out_.NewLine(0);
    out_.Mark();
    // The template is spelt as markup up to its opening brace, and the text after the member must
    // close the same elements in reverse order.
    out_.Text(
        "<template>template<parameter_list>&lt;<parameter><type><name>typename</name>"
        "</type> <name>T</name></parameter>&gt;</parameter_list> <struct>struct "
        "<name>Box</name> <block>{<public type=\"default\">");
    out_.NewLine(2);
    out_.DeclStmtOpen();
    out_.Declarator(0, TypeSpec("T", "*"), "item", nullptr);
    out_.DeclStmtClose();
    out_.NewLine(0);
    out_.Text("</public>}</block>;</struct></template>");
  }
  if (random.Chance(20)) {
    out_.NewLine(0);
    out_.Typedef(kIntPtr, "int_ptr");
  }
  if (random.Chance(10)) {
    out_.NewLine(0);
    out_.Mark();
    out_.Text(
        "<macro><name>LOCK</name><argument_list>(<argument>table_mutex</argument>)"
        "</argument_list></macro>");
  }

  out_.NewLine(0);
  WriteGlobals(random);

  unsigned prototypes = random.Below(3);
  for (unsigned i = 0; i < prototypes; ++i) {
    const FunctionShape& f = PickFunction(random, cpp);
    out_.NewLine(0);
    out_.FunctionDeclOpen(ReturnType(f.returns), f.name);
    // A prototype passes an empty name for each parameter, so only the types are given.
    for (unsigned p = 0; p < f.params.size(); ++p) out_.Parameter(p, ParamType(f.params[p]), {});
    out_.FunctionDeclClose();
  }

  // The flag is kept because the text that closes the namespace has to be written under the same
  // condition after the functions.
  bool inNamespace = cpp && random.Chance(20);
  if (inNamespace) {
    out_.NewLine(0);
    out_.NewLine(0);
    out_.Mark();
    out_.Text("<namespace>namespace <name>detail</name> <block>{<block_content>");
  }
  unsigned functions = random.Between(2, 8);
  for (unsigned i = 0; i < functions; ++i) {
    out_.NewLine(0);
    out_.NewLine(0);
    // The shape comes from the shared pool, so a function of the same name and signature can be
    // defined in several units, each time with another body.
    WriteFunction(random, PickFunction(random, cpp), cpp, random.Chance(70) ? objectType : nullptr);
  }
  if (inNamespace) {
    out_.NewLine(0);
    out_.NewLine(0);
    out_.Text("</block_content>}</block></namespace>");
  }
  // The pointer code uses a stream of its own and comes last, so switching it on or off leaves the
  // rest of the unit as it is. It also stands outside the namespace opened above.
  if (options_.pointerCode) WritePointerCode(index, cpp);
  sink_.Write("\n</unit>\n");
}

namespace {

/// Globals of the pointer code come from pools this large; unit k < the pool
/// size defines the k-th of each, every other unit declares them extern.
constexpr std::uint64_t kSharedPool = 16;

// The text ends in a modifier element, which functionHead looks for when it decides whether a
// space goes before the name.
constexpr const char* kPnodeType = "struct <name>pnode</name> <modifier>*</modifier>";
// The parameter list for function pointer types. It differs from callbackDefParams, used for the
// definitions, in that its parameters have no inner decl element.
constexpr const char* kCallbackParams =
    "<parameter_list>(<parameter><type>struct <name>pnode</name> <modifier>*</modifier></type>"
    "<name>n</name></parameter>, <parameter><type><name>int</name> <modifier>*</modifier></type>"
    "<name>p</name></parameter>)</parameter_list>";

/// `name->member`
std::string Arrow(std::string_view name, std::string_view member) {
  // A member access is a name that holds two names with the operator between them; the arrow has
  // to be escaped for XML.
  return "<name><name>" + std::string(name) + "</name><operator>-&gt;</operator><name>" +
         std::string(member) + "</name></name>";
}

std::string Plain(std::string_view name) { return "<name>" + std::string(name) + "</name>"; }

std::string Numbered(std::string_view stem, std::uint64_t k) {
  return std::string(stem) + std::to_string(k);
}

/// `callee(a, b)` with names as arguments; `callee` is markup (a name, p->cb, (*fp)).
std::string Call(std::string_view callee, std::string_view a, std::string_view b) {
  // Both arguments are wrapped as plain names, so they must be identifiers, while `callee` goes in
  // unchanged and may be any expression markup.
  return "<call>" + std::string(callee) + "<argument_list>(<argument><expr>" + Plain(a) +
         "</expr></argument>, <argument><expr>" + Plain(b) +
         "</expr></argument>)</argument_list></call>";
}

}  // namespace

// Adds heap nodes, field access, pointers to pointers and calls through function pointers. Units
// are tied together in two ways: by shared globals that several units read and write, and by the
// plink_ functions, which call those of earlier units. Most of it is written as ready markup
// rather than as Operand values. The locals declared in the plink_ function are the names that
// WritePointerStatement uses.
void ArchiveGenerator::WritePointerCode(std::uint64_t index, bool cpp) {
  Random random(Mix(options_.seed ^ 0x5A17E5ull, index + 1));
  // Unit 3 works on shared_head3 and shared_slot8, and unit 19 on the same two. The offset of 5
  // pairs a head with a slot of another number. WritePointerStatement repeats both formulas, so
  // they must be changed together.
  const std::string head = Numbered("shared_head", index % kSharedPool);
  const std::string slot = Numbered("shared_slot", (index + 5) % kSharedPool);
  const std::string onA = std::string("on_") + kNouns[random.Below(16)];
  std::string onB = std::string("on_") + kNouns[random.Below(16)];
  // Both callbacks are static functions of one unit, so equal names would clash; the second then
  // becomes, for instance, on_list2.
  if (onB == onA) onB += "2";
  auto stmt = [this](unsigned indent, const std::string& lhs, const std::string& rhs) {
    out_.NewLine(indent);
    out_.MarkedUpAssignment(lhs, rhs);
  };
  // Writes one declaration. An empty `init` leaves out the initializer and an empty `specifier`
  // the specifier. `type` must be markup that can stand wholly before the name, so function
  // pointers, whose declarator surrounds the name, are written out by hand below.
  auto decl = [this](unsigned indent, std::string_view type, std::string_view name,
                     const std::string& init, std::string_view specifier = {}) {
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    out_.Text("<decl><type>");
    if (!specifier.empty()) {
      out_.Text("<specifier>");
      out_.Text(specifier);
      out_.Text("</specifier> ");
    }
    out_.Text(type);
    out_.Text("</type>");
    out_.Name(name);
    if (!init.empty()) {
      out_.Text(" <init>= <expr>");
      out_.Text(init);
      out_.Text("</expr></init>");
    }
    out_.Text("</decl>");
    out_.DeclStmtClose();
  };
  // A prototype is complete after this call. A definition is left with its body open, and the
  // caller has to end it with FunctionClose(true).
  auto functionHead = [this](std::string_view specifier, std::string_view returnType,
                             std::string_view name, std::string_view params, bool prototype) {
    out_.Mark();
    out_.Text(prototype ? "<function_decl><type>" : "<function><type>");
    if (!specifier.empty()) {
      out_.Text("<specifier>");
      out_.Text(specifier);
      out_.Text("</specifier> ");
    }
    out_.Text(returnType);
    // A modifier ends the type right before the name (int *f); otherwise a space does.
    out_.Text(returnType.find("modifier") != std::string_view::npos ? "</type>" : "</type> ");
    out_.Name(name);
    out_.Text(params);
    if (prototype) {
      out_.Text(";</function_decl>");
    } else {
      out_.NewLine(0);
      out_.BlockOpen();
    }
  };
  const std::string nodeParams =
      "<parameter_list>(<parameter><decl><type>struct <name>pnode</name> <modifier>*</modifier>"
      "</type><name>head</name></decl></parameter>, <parameter><decl><type><name>int</name> "
      "<modifier>*</modifier></type><name>v</name></decl></parameter>)</parameter_list>";
  const std::string callbackDefParams =
      "<parameter_list>(<parameter><decl><type>struct <name>pnode</name> <modifier>*</modifier>"
      "</type><name>n</name></decl></parameter>, <parameter><decl><type><name>int</name> "
      "<modifier>*</modifier></type><name>p</name></decl></parameter>)</parameter_list>";

  // struct pnode { struct pnode *next; int *data; void (*cb)(struct pnode *n, int *p); };
  out_.NewLine(0);
  out_.NewLine(0);
  out_.Mark();
  out_.Text("<struct>struct <name>pnode</name> <block>{<public type=\"default\">");
  out_.NewLine(2);
  out_.DeclStmtOpen();
  out_.Text(
      "<decl><type>struct <name>pnode</name> "
      "<modifier>*</modifier></type><name>next</name></decl>");
  out_.DeclStmtClose();
  out_.NewLine(2);
  out_.DeclStmtOpen();
  out_.Text("<decl><type><name>int</name> <modifier>*</modifier></type><name>data</name></decl>");
  out_.DeclStmtClose();
  out_.NewLine(2);
  out_.DeclStmtOpen();
  // In void (*cb)(...) the type element ends inside the parentheses, right after the star, and the
  // name follows before the closing one.
  out_.Text("<decl><type><name>void</name> (<modifier>*</modifier></type><name>cb</name>)");
  out_.Text(kCallbackParams);
  out_.Text("</decl>");
  out_.DeclStmtClose();
  out_.NewLine(0);
  out_.Text("</public>}</block>;</struct>");

  // Globals shared between units, and this unit's table of handlers.
  out_.NewLine(0);
  // Units 0 to 15 define one head and one slot each, and the two formulas reach all 16 numbers
  // once. Later units refer to a definition in a unit already written: unit 20 uses shared_head4
  // from unit 4.
  decl(0, kPnodeType, head, {}, index < kSharedPool ? "" : "extern");
  decl(0, "<name>int</name> <modifier>*</modifier>", slot, {}, index < kSharedPool ? "" : "extern");
  out_.NewLine(0);
  out_.DeclStmtOpen();
  // The table is static, so each unit has its own four entries, and a handler stored in one unit
  // cannot be loaded from the table of another.
  out_.Text(
      "<decl><type><specifier>static</specifier> <name>void</name> (<modifier>*</modifier></type>"
      "<name><name>handlers</name><index>[<expr><literal type=\"number\">4</literal></expr>]"
      "</index></name>)");
  out_.Text(kCallbackParams);
  out_.Text("</decl>");
  out_.DeclStmtClose();

  // Two callbacks that store through their node and touch the shared globals.
  for (const std::string* name : {&onA, static_cast<const std::string*>(&onB)}) {
    out_.NewLine(0);
    out_.NewLine(0);
    functionHead("static", "<name>void</name>", *name, callbackDefParams, false);
    stmt(2, Arrow("n", "data"), Plain("p"));
    // Half of the callbacks let the node's data escape into the shared slot; the others link the
    // node to the shared list.
    if (random.Chance(50)) {
      stmt(2, Plain(slot), Arrow("n", "data"));
    } else {
      stmt(2, Arrow("n", "next"), Plain(head));
    }
    out_.FunctionClose(true);
  }

  // static struct pnode *pnode_new(int *data): heap, field stores, a function address.
  out_.NewLine(0);
  out_.NewLine(0);
  functionHead("static", kPnodeType, "pnode_new",
               "<parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier>"
               "</type><name>data</name></decl></parameter>)</parameter_list>",
               false);
  const std::string malloc64 =
      "<call><name>malloc</name><argument_list>(<argument><expr><literal type=\"number\">64"
      "</literal></expr></argument>)</argument_list></call>";
  // C++ does not convert void * to another pointer type implicitly, so the cast is written there;
  // C takes the plain call.
  decl(2, kPnodeType, "n",
       cpp ? "<cast type=\"c\">(<type>struct <name>pnode</name> <modifier>*</modifier></type>)" +
                 malloc64 + "</cast>"
           : malloc64);
  stmt(2, Arrow("n", "data"), Plain("data"));
  stmt(2, Arrow("n", "next"), Plain("NULL"));
  // Each new node starts with the first callback, so a call through cb has a target in this unit
  // even if nothing else is stored there.
  stmt(2, Arrow("n", "cb"), Plain(onA));
  out_.NewLine(2);
  // Both this function and the plink_ function below return their local n, so the operand is used
  // again there.
  Operand result = NameOf("n");
  out_.Return(&result);
  out_.FunctionClose(true);

  // Prototypes of the linking functions of earlier units this one calls.
  std::vector<std::uint64_t> callees;
  // Unit 0 calls no other unit, units 1 and 2 call the one before, and later units call one more.
  // Its number is drawn from 0 to index - 2, so it cannot equal index - 1: unit 5 calls plink_4
  // and one of plink_0 to plink_3. As callees have lower numbers, these direct calls form no cycle
  // between units.
  if (index > 0) callees.push_back(index - 1);
  if (index > 2) callees.push_back(random.Below(index - 1));
  for (std::uint64_t callee : callees) {
    out_.NewLine(0);
    functionHead({}, kPnodeType, Numbered("plink_", callee), nodeParams, true);
  }

  // struct pnode *plink_<index>(struct pnode *head, int *v)
  out_.NewLine(0);
  out_.NewLine(0);
  // No specifier is passed, so the function has external linkage and later units can call it. The
  // index keeps its name unique in the archive.
  functionHead({}, kPnodeType, Numbered("plink_", index), nodeParams, false);
  decl(2, kPnodeType, "n",
       "<call><name>pnode_new</name><argument_list>(<argument><expr><name>v</name></expr>"
       "</argument>)</argument_list></call>");
  decl(2, kPnodeType, "cur", Plain("head"));
  decl(2, "<name>int</name> <modifier>*</modifier>", "got", Plain("v"));
  // pp starts at got, so a store through *pp also changes got until another statement moves pp.
  decl(2, "<name>int</name> <modifier>*</modifier><modifier>*</modifier>", "pp",
       "<operator>&amp;</operator><name>got</name>");
  out_.NewLine(2);
  out_.DeclStmtOpen();
  out_.Text("<decl><type><name>void</name> (<modifier>*</modifier></type><name>fp</name>)");
  out_.Text(kCallbackParams);
  out_.Text("</decl>");
  out_.DeclStmtClose();
  // The slot that is stored to and the slot that fp is loaded from are drawn independently, so
  // they may or may not be the same.
  stmt(2,
       "<name><name>handlers</name><index>[<expr><literal type=\"number\">" +
           std::to_string(random.Below(4)) + "</literal></expr>]</index></name>",
       Plain(random.Chance(50) ? onA : onB));
  stmt(2, Plain("fp"),
       "<name><name>handlers</name><index>[<expr><literal type=\"number\">" +
           std::to_string(random.Below(4)) + "</literal></expr>]</index></name>");
  const unsigned statements = random.Between(6, 14);
  for (unsigned i = 0; i < statements; ++i) {
    WritePointerStatement(random, index, 2);
  }
  // The calls feed cur and got into earlier units and take the result back into cur, so pointers
  // travel through parameters and return values across unit borders.
  for (std::uint64_t callee : callees) {
    stmt(2, Plain("cur"), Call(Plain(Numbered("plink_", callee)), "cur", "got"));
  }
  // Publishes the new node, so that units with the same shared head can reach it.
  stmt(2, Plain(head), Plain("n"));
  out_.NewLine(2);
  out_.Return(&result);
  out_.FunctionClose(true);
}

// Writes one of 16 equally likely forms. All of them use names that the plink_ function has
// declared: n, cur, got, pp, fp, head and v. A new form that needs another name needs a
// declaration there too.
void ArchiveGenerator::WritePointerStatement(Random& random, std::uint64_t index, unsigned indent) {
  const std::string head = Numbered("shared_head", index % kSharedPool);
  const std::string slot = Numbered("shared_slot", (index + 5) % kSharedPool);
  auto stmt = [this, indent](const std::string& lhs, const std::string& rhs) {
    out_.NewLine(indent);
    out_.MarkedUpAssignment(lhs, rhs);
  };
  auto call = [this, indent](const std::string& callee, std::string_view a, std::string_view b) {
    out_.NewLine(indent);
    out_.ExprStmtOpen();
    out_.Text(Call(callee, a, b));
    out_.ExprStmtClose();
  };
  // Drawn before the form is chosen, so it uses up a draw even for forms without a node. Where it
  // is `n`, the statement differs from the example beside the case in that name.
  const char* node = random.Chance(50) ? "n" : "cur";
  switch (random.Below(16)) {
    case 0:  // n->next = head;
      stmt(Arrow(node, "next"), Plain(random.Chance(50) ? "head" : "cur"));
      return;
    case 1:  // cur = n->next;
      stmt(Plain("cur"), Arrow(node, "next"));
      return;
    case 2:  // got = cur->data;
      stmt(Plain("got"), Arrow(node, "data"));
      return;
    case 3:  // cur->data = got;
      stmt(Arrow(node, "data"), Plain(random.Chance(50) ? "got" : "v"));
      return;
    case 4:  // got = *pp;
      stmt(Plain("got"), "<operator>*</operator><name>pp</name>");
      return;
    case 5:  // *pp = v;
      stmt("<operator>*</operator><name>pp</name>", Plain(random.Chance(50) ? "v" : "got"));
      return;
    case 6:  // pp[0] = got;
      stmt(
          "<name><name>pp</name><index>[<expr><literal type=\"number\">0</literal></expr>]"
          "</index></name>",
          Plain("got"));
      return;
    case 7:  // fp = n->cb;
      stmt(Plain("fp"), Arrow(node, "cb"));
      return;
    case 8:  // n->cb(n, got);
      call(Arrow(node, "cb"), node, "got");
      return;
    // The explicit dereference and the plain call fp(...) of case 13 mean the same in C; having
    // both covers the two ways of writing it.
    case 9:  // (*fp)(cur, got);
      call("(<operator>*</operator><name>fp</name>)", node, "got");
      return;
    case 10:  // cur = pnode_new(got);
      stmt(Plain("cur"),
           "<call><name>pnode_new</name><argument_list>(<argument><expr><name>got</name></expr>"
           "</argument>)</argument_list></call>");
      return;
    case 11:  // n = shared_head;  /  shared_head = cur;
      if (random.Chance(50)) {
        stmt(Plain(node), Plain(head));
      } else {
        stmt(Plain(head), Plain(node));
      }
      return;
    case 12:  // got = shared_slot;  /  shared_slot = got;
      if (random.Chance(50)) {
        stmt(Plain("got"), Plain(slot));
      } else {
        stmt(Plain(slot), Plain("got"));
      }
      return;
    case 13:  // fp(n, v);
      call(Plain("fp"), node, "v");
      return;
    case 14:  // pp = &cur->data;
      stmt(Plain("pp"), "<operator>&amp;</operator>" + Arrow(node, "data"));
      return;
    // The loop walks the list by cur alone, so the drawn node is not used. The stmt helper writes
    // at the outer indent, and the two body statements, two columns deeper, are therefore spelt
    // out.
    default: {  // while (cur != NULL) { got = cur->data; cur = cur->next; }
      out_.NewLine(indent);
      out_.WhileOpen("cur");
      out_.NewLine(indent + 2);
      out_.Mark();
      out_.Text("<expr_stmt><expr>" + Plain("got") + " <operator>=</operator> " +
                Arrow("cur", "data") + "</expr>;</expr_stmt>");
      out_.NewLine(indent + 2);
      out_.Mark();
      out_.Text("<expr_stmt><expr>" + Plain("cur") + " <operator>=</operator> " +
                Arrow("cur", "next") + "</expr>;</expr_stmt>");
      out_.NewLine(indent);
      out_.WhileClose();
      return;
    }
  }
}

void ArchiveGenerator::WriteIncludes(Random& random, bool cpp) {
  unsigned count = random.Between(1, 3);
  // The start is drawn once and the entries follow in ring order, so one unit does not include a
  // file twice: first = 5 and count = 2 give assert.h and stdio.h.
  unsigned first = random.Below(6);
  for (unsigned i = 0; i < count; ++i) {
    // The first include follows the unit's start tag without a line break; the loop puts breaks
    // between includes only.
    if (i > 0) out_.NewLine(0);
    out_.Mark();
    out_.Text("<cpp:include>#<cpp:directive>include</cpp:directive> <cpp:file>");
    out_.Text(kIncludes[(first + i) % 6]);
    out_.Text("</cpp:file></cpp:include>");
  }
  // Each C unit defines LIMIT without a draw, while a C++ unit does so in 30 percent of cases.
  if (!cpp || random.Chance(30)) {
    out_.NewLine(0);
    out_.Mark();
    out_.Text(
        "<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>LIMIT"
        "</name></cpp:macro> <cpp:value>");
    out_.Sink().Decimal(random.Between(8, 4096));
    out_.Text("</cpp:value></cpp:define>");
  }
}

// Structs take the short path and have the same text in both languages. Classes reach this method
// only for C++ units, because WriteUnit draws them there alone.
void ArchiveGenerator::WriteClass(const ClassShape& shape, bool cpp) {
  TypeSpec memberType = kIntPtr;
  if (!shape.isClass) {
    out_.Mark();
    out_.Text("<struct>struct ");
    out_.Name(shape.name);
    out_.Text(" <block>{<public type=\"default\">");
    for (const std::string& m : shape.pointerMembers) {
      out_.NewLine(2);
      out_.DeclStmtOpen();
      out_.Declarator(0, memberType, m, nullptr);
      out_.DeclStmtClose();
    }
    out_.NewLine(2);
    out_.DeclStmtOpen();
    out_.Declarator(0, kInt, "len", nullptr);
    out_.DeclStmtClose();
    out_.NewLine(0);
    out_.Text("</public>}</block>;</struct>");
    (void)cpp;
    return;
  }

  // A C++ class: a private counter, public pointer members, a constructor, a destructor,
  // a setter and a getter per member and an out-of-line method declared here.
  out_.Mark();
  out_.Text("<class>class ");
  out_.Name(shape.name);
  out_.Text(" <block>{<private type=\"default\">");
  out_.NewLine(2);
  out_.DeclStmtOpen();
  out_.Declarator(0, kInt, "refs", nullptr);
  out_.DeclStmtClose();
  out_.NewLine(0);
  out_.Text("</private><public>public:");
  for (const std::string& m : shape.pointerMembers) {
    out_.NewLine(2);
    out_.DeclStmtOpen();
    out_.Declarator(0, memberType, m, nullptr);
    out_.DeclStmtClose();
  }
  out_.NewLine(2);
  out_.Mark();
  out_.Text("<constructor>");
  out_.Name(shape.name);
  out_.Text("<parameter_list>()</parameter_list> <member_init_list>: <call>");
  // The constructor initialises just the first pointer member; front() is valid because each shape
  // has at least one.
  out_.Name(shape.pointerMembers.front());
  out_.Text(
      "<argument_list>(<argument><expr><literal type=\"null\">nullptr</literal></expr>"
      "</argument>)</argument_list></call></member_init_list> <block>{<block_content/>}"
      "</block></constructor>");
  out_.NewLine(2);
  out_.Mark();
  out_.Text("<destructor><name>~");
  out_.Text(shape.name);
  out_.Text(
      "</name><parameter_list>()</parameter_list> <block>{<block_content/>}</block>"
      "</destructor>");
  for (const std::string& m : shape.pointerMembers) {
    // WriteStatement builds the names of its calls in the same way, from set_ or get_ and the
    // member, so a change of the prefix has to be made in both places.
    std::string setter = "set_" + m;
    out_.NewLine(2);
    out_.FunctionOpen(TypeSpec("void"), setter);
    out_.Parameter(0, kIntPtr, "q");
    out_.FunctionBodyOpen(false);
    out_.Text(" ");
    out_.Assignment(NameOf(m), NameOf("q"));
    out_.Text(" ");
    out_.FunctionClose(false);

    std::string getter = "get_" + m;
    out_.NewLine(2);
    out_.FunctionOpen(kIntPtr, getter);
    out_.FunctionBodyOpen(false);
    out_.Text(" ");
    // The getter returns the member itself, so what a setter stored through one object can come
    // out of a later call and flow on.
    Operand value = NameOf(m);
    out_.Return(&value);
    out_.Text(" ");
    out_.FunctionClose(false);
  }
  out_.NewLine(2);
  out_.FunctionDeclOpen(TypeSpec("void"), "clear");
  out_.FunctionDeclClose();
  out_.NewLine(0);
  out_.Text("</public>}</block>;</class>");

  // The out-of-line definition: void Node3::clear() { head = nullptr; }
  out_.NewLine(0);
  out_.NewLine(0);
  // The third argument names the class that qualifies the function, which ties this definition to
  // the bare declaration of clear inside the class.
  out_.FunctionOpen(TypeSpec("void"), "clear", shape.name);
  out_.FunctionBodyOpen(false);
  for (const std::string& m : shape.pointerMembers) {
    out_.NewLine(2);
    out_.Assignment(NameOf(m), Operand{Operand::Kind::Null, {}, {}, 0});
  }
  out_.FunctionClose(true);
}

void ArchiveGenerator::WriteGlobals(Random& random) {
  unsigned count = random.Between(1, 4);
  for (unsigned i = 0; i < count; ++i) {
    const std::string& name = globals_[random.Below(globals_.size())];
    out_.NewLine(0);
    out_.DeclStmtOpen();
    // About a third of the globals are static. The names come from a shared pool, so elsewhere the
    // same name may denote an object with external linkage.
    const TypeSpec type("int", {}, TypeSpec::Base::Plain, {}, random.Chance(30) ? "static" : "");
    out_.Declarator(0, type, name, nullptr);
    out_.DeclStmtClose();
    if (random.Chance(60)) {
      // In 60 percent of cases a pointer to the new global follows, its name derived from the
      // target: list_count17 gets ptr_list_count17 = &list_count17.
      std::string pointer = "ptr_" + name;
      Operand init = AddressOf(name);
      out_.NewLine(0);
      out_.DeclStmtOpen();
      out_.Declarator(0, kIntPtr, pointer, &init);
      out_.DeclStmtClose();
    }
  }
}

// The result refers to an entry of the pool, not to a copy. C++ units use the drawn number
// directly.
const ArchiveGenerator::FunctionShape& ArchiveGenerator::PickFunction(Random& random, bool cpp) {
  std::uint32_t k = random.Below(functions_.size());
  if (cpp) return functions_[k];
  // C units take the next function without reference parameters.
  for (std::size_t tries = 0; tries < functions_.size(); ++tries) {
    const FunctionShape& f = functions_[(k + tries) % functions_.size()];
    if (!f.cppOnly) return f;
  }
  return functions_[k];
}

TypeSpec ArchiveGenerator::ParamType(ParamKind kind) {
  switch (kind) {
    case ParamKind::IntPtr:
      return kIntPtr;
    case ParamKind::Int:
      return kInt;
    case ParamKind::CharPtr:
      return TypeSpec("char", "*");
    case ParamKind::IntRef:
      return TypeSpec("int", "&");
    case ParamKind::ConstIntRef:
      return TypeSpec("int", "&", TypeSpec::Base::Plain, {}, "const");
  }
  // Reached only by a value outside the enumerators; ReturnType ends in the same way.
  return kInt;
}

TypeSpec ArchiveGenerator::ReturnType(ReturnKind kind) {
  switch (kind) {
    case ReturnKind::Void:
      return TypeSpec("void");
    case ReturnKind::Int:
      return kInt;
    case ReturnKind::IntPtr:
      return kIntPtr;
  }
  return kInt;
}

// The scope must hold at least one integer; WriteLocals sees to that before any statement is
// written. The result points to a string constant from the tables above, so it stays valid when
// the scope shrinks again.
const char* ArchiveGenerator::PickInt(Random& random, const BodyScope& scope) {
  return scope.ints[random.Below(scope.ints.size())];
}

// The scope must not be empty here either. While WriteLocals is still declaring pointers this may
// not hold yet, so it tests for it first.
const char* ArchiveGenerator::PickPointer(Random& random, const BodyScope& scope) {
  return scope.pointers[random.Below(scope.pointers.size())];
}

// Writes a whole definition. The scope starts with the parameters, grows by the locals and is then
// used by the statements, so that order must be kept: before WriteLocals a function without
// parameters has no names to draw from.
void ArchiveGenerator::WriteFunction(Random& random, const FunctionShape& shape, bool cpp,
                                     const ClassShape* objectType) {
  BodyScope scope;
  scope.cpp = cpp;
  scope.objectType = objectType;

  out_.FunctionOpen(ReturnType(shape.returns), shape.name);
  for (unsigned p = 0; p < shape.params.size(); ++p) {
    out_.Parameter(p, ParamType(shape.params[p]), kParams[p]);
    switch (shape.params[p]) {
      case ParamKind::IntPtr:
        scope.pointers.push_back(kParams[p]);
        break;
      case ParamKind::Int:
      case ParamKind::IntRef:
      case ParamKind::ConstIntRef:
        scope.ints.push_back(kParams[p]);
        break;
      // A char * parameter joins neither list, since both hold names of int type, and the body
      // therefore does not use it.
      case ParamKind::CharPtr:
        break;
    }
  }
  out_.FunctionBodyOpen(true);

  WriteLocals(random, scope, 2);
  WriteStatements(random, scope, 2, 0, random.Between(4, 14));

  // The value is drawn after the body. Names from inner blocks have left the scope by then, so
  // what is returned is a parameter or a local of the outermost level.
  if (shape.returns != ReturnKind::Void) {
    Operand value = NameOf(shape.returns == ReturnKind::IntPtr ? PickPointer(random, scope)
                                                               : PickInt(random, scope));
    out_.NewLine(2);
    out_.Return(&value);
  }
  out_.FunctionClose(true);
}

// Declares at least one int and one int *, which PickInt and PickPointer need later. The integers
// come first because the pointers may take their addresses.
void ArchiveGenerator::WriteLocals(Random& random, BodyScope& scope, unsigned indent) {
  // Integers: int x0 = 7;  or  int x0, x1;
  unsigned ints = random.Between(1, 4);
  for (unsigned i = 0; i < ints;) {
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    // A second declarator is added only if another local is still due, so i cannot pass the drawn
    // count: with 3 integers and i = 2 the statement holds one. The inner loop advances i together
    // with d.
    unsigned inStatement = (i + 1 < ints && random.Chance(30)) ? 2 : 1;
    for (unsigned d = 0; d < inStatement; ++d, ++i) {
      Operand init = NumberOf(random.Below(100));
      out_.Declarator(d, kInt, kInts[i], random.Chance(50) ? &init : nullptr);
      scope.ints.push_back(kInts[i]);
    }
    out_.DeclStmtClose();
  }

  // Pointers: int *p0 = &x1;  int *p1, *p2;  int *p3 = NULL;  int *p4 = p0;
  unsigned pointers = random.Between(1, 5);
  for (unsigned i = 0; i < pointers;) {
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    unsigned inStatement = (i + 1 < pointers && random.Chance(30)) ? 2 : 1;
    for (unsigned d = 0; d < inStatement; ++d, ++i) {
      Operand init;
      const Operand* initPtr = &init;
      // Four equally likely initializers: an address, a copy of an earlier pointer, null or none.
      // A name enters the scope after its own declarator, so no pointer is initialised from
      // itself.
      switch (random.Below(4)) {
        case 0:
          init = AddressOf(PickInt(random, scope));
          break;
        case 1:
          // The first pointer of a function without an int * parameter has nothing to copy and
          // takes an address instead.
          if (scope.pointers.empty()) {
            init = AddressOf(PickInt(random, scope));
          } else {
            init = NameOf(PickPointer(random, scope));
          }
          break;
        case 2:
          // C++ gets the null literal, while C gets the macro NULL, written like any other name.
          init = scope.cpp ? Operand{Operand::Kind::Null, {}, {}, 0} : NameOf("NULL");
          break;
        default:
          initPtr = nullptr;
          break;
      }
      out_.Declarator(d, kIntPtr, kPointers[i], initPtr);
      scope.pointers.push_back(kPointers[i]);
    }
    out_.DeclStmtClose();
  }

  if (scope.cpp && random.Chance(40)) {
    Operand init = NameOf(PickInt(random, scope));
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    // A reference has to be bound where it is declared, so there is no form without an
    // initializer. r0 stays out of the scope's lists and is not drawn as an ordinary int.
    out_.Declarator(0, TypeSpec("int", "&"), "r0", &init);
    out_.DeclStmtClose();
  }
  if (random.Chance(30)) {
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    // The last argument makes this an array of 16. Its name is not put in the scope, since as an
    // array it cannot serve as an int operand.
    out_.Declarator(0, kInt, "table", nullptr, 16);
    out_.DeclStmtClose();
  }
  if (random.Chance(15)) {
    // A const object needs its value at the declaration, hence the initializer.
    Operand init = NumberOf(random.Between(1, 64));
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    out_.Declarator(0, TypeSpec("int", {}, TypeSpec::Base::Plain, {}, "static", "const"), "limit",
                    &init);
    out_.DeclStmtClose();
  }
  if (scope.cpp && random.Chance(15)) {
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    out_.Declarator(0, TypeSpec("string", {}, TypeSpec::Base::StdQualified), "label", nullptr);
    out_.DeclStmtClose();
  }
  if (scope.cpp && random.Chance(15)) {
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    out_.Declarator(0, TypeSpec("vector", {}, TypeSpec::Base::StdGeneric, "int"), "items", nullptr);
    out_.DeclStmtClose();
  }
  if (scope.objectType != nullptr) {
    // C has to spell the type with the keyword struct, while C++ can use the bare name. The same
    // spec then gets a star for the pointer type.
    TypeSpec objectType(scope.objectType->name, {},
                        scope.cpp ? TypeSpec::Base::Plain : TypeSpec::Base::CStruct);
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    out_.Declarator(0, objectType, "o0", nullptr);
    out_.DeclStmtClose();
    objectType.modifier = "*";
    // po0 points to o0, so o0.m and po0->m reach the same member by different routes.
    // WriteStatement relies on these two names.
    Operand init = AddressOf("o0");
    out_.NewLine(indent);
    out_.DeclStmtOpen();
    out_.Declarator(0, objectType, "po0", &init);
    out_.DeclStmtClose();
  }
}

// The statements of one list share the scope; what a nested block adds to it is taken off again
// before the next statement is written.
void ArchiveGenerator::WriteStatements(Random& random, BodyScope& scope, unsigned indent,
                                       unsigned depth, unsigned count) {
  for (unsigned i = 0; i < count; ++i) WriteStatement(random, scope, indent, depth);
}

// One draw from 0 to 99 picks the form, and the width of each band is its percentage: 16 for p =
// &x, 14 for p = q and so on. Bands from 80 up open a block and call back into WriteStatements
// with depth + 1.
void ArchiveGenerator::WriteStatement(Random& random, BodyScope& scope, unsigned indent,
                                      unsigned depth) {
  std::uint32_t draw = random.Below(100);
  // Draws again among the flat forms, so depth does not pass 3. This bounds the recursion and
  // keeps depth at 0 to 2 where it indexes kInner and kCounters.
  if (depth >= 3 && draw >= 80) draw = random.Below(80);  // no deeper nesting
  out_.NewLine(indent);

  if (draw < 16) {  // p = &x;
    out_.Assignment(NameOf(PickPointer(random, scope)), AddressOf(PickInt(random, scope)));
  } else if (draw < 30) {  // p = q;
    out_.Assignment(NameOf(PickPointer(random, scope)), NameOf(PickPointer(random, scope)));
  } else if (draw < 34) {  // *p = x;
    out_.Assignment(Operand{Operand::Kind::Deref, PickPointer(random, scope)},
                    NameOf(PickInt(random, scope)));
  } else if (draw < 38) {  // x = y + 1;
    out_.Assignment(NameOf(PickInt(random, scope)),
                    Operand{Operand::Kind::Sum, PickInt(random, scope), {}, random.Between(1, 9)});
  } else if (draw < 46) {  // o0.m = &x;  po0->m = p;  p = o0.m;
    // A function without a local object writes a plain copy instead, so this band still yields a
    // statement. The member must come from the object's own type, since types differ in their
    // members.
    if (scope.objectType == nullptr) {
      out_.Assignment(NameOf(PickPointer(random, scope)), NameOf(PickPointer(random, scope)));
      return;
    }
    const auto& members = scope.objectType->pointerMembers;
    std::string_view member = members[random.Below(members.size())];
    switch (random.Below(3)) {
      case 0:
        out_.Assignment(Operand{Operand::Kind::Member, "o0", member},
                        AddressOf(PickInt(random, scope)));
        break;
      case 1:
        out_.Assignment(Operand{Operand::Kind::Arrow, "po0", member},
                        NameOf(PickPointer(random, scope)));
        break;
      default:
        out_.Assignment(NameOf(PickPointer(random, scope)),
                        Operand{Operand::Kind::Member, "o0", member});
        break;
    }
  } else if (draw < 60) {  // f(&x, p, 3);
    out_.ExprStmtOpen();
    WriteCall(random, scope, PickFunction(random, scope.cpp), 0);
    out_.ExprStmtClose();
  } else if (draw < 64) {  // p = f(...);
    out_.ExprStmtOpen();
    out_.Name(PickPointer(random, scope));
    out_.Text(" <operator>=</operator> ");
    WriteCall(random, scope, PickFunction(random, scope.cpp), 0);
    out_.ExprStmtClose();
  } else if (draw < 70) {  // o0.set_m(&x);  p = po0->get_m();
    // Structs have no setters or getters, so they take the fallback just as a missing object does.
    if (scope.objectType == nullptr || !scope.objectType->isClass) {
      out_.Assignment(NameOf(PickPointer(random, scope)), AddressOf(PickInt(random, scope)));
      return;
    }
    const auto& members = scope.objectType->pointerMembers;
    std::string member(members[random.Below(members.size())]);
    out_.ExprStmtOpen();
    // Half of the calls send a pointer in through the setter on o0; the others fetch one through
    // po0. As po0 points to o0, a value can pass between the two calls.
    if (random.Chance(50)) {
      std::string setter = "set_" + member;
      out_.CallOpen(setter, "o0", ".");
      out_.ArgumentOpen(0);
      out_.WriteOperand(random.Chance(50) ? AddressOf(PickInt(random, scope))
                                          : NameOf(PickPointer(random, scope)));
      out_.ArgumentClose();
      out_.CallClose();
    } else {
      std::string getter = "get_" + member;
      out_.Name(PickPointer(random, scope));
      out_.Text(" <operator>=</operator> ");
      out_.CallOpen(getter, "po0", "->");
      out_.CallClose();
    }
    out_.ExprStmtClose();
  } else if (draw < 73) {  // table[i] = x;
    out_.Assignment(Operand{Operand::Kind::Index, "table", PickInt(random, scope)},
                    NameOf(PickInt(random, scope)));
  } else if (draw < 76) {  // if (p) q = p;
    // The name is kept because it appears twice, as the condition and as the source; two draws
    // could give two different pointers.
    const char* p = PickPointer(random, scope);
    out_.PseudoIf(p, NameOf(PickPointer(random, scope)), NameOf(p));
  } else if (draw < 78) {
    out_.Comment(kWords[random.Below(8)], false);
  } else if (draw < 80) {  // r0 = x; (a reference rebinding as far as the analysis goes)
    if (scope.cpp) {
      out_.Assignment(NameOf("r0"), NameOf(PickInt(random, scope)));
    } else {
      out_.Assignment(NameOf(PickPointer(random, scope)), NameOf(PickPointer(random, scope)));
    }
  } else if (draw < 90) {  // if (p != NULL) { int *q = p; ... } else { ... }
    const char* p = PickPointer(random, scope);
    out_.IfOpen(p, random.Below(3));
    // Remembers the size so that the block's own pointer can be dropped. Nested blocks restore
    // their additions themselves, so only one name can be left over at the end.
    std::size_t saved = scope.pointers.size();
    if (random.Chance(50)) {
      Operand init = NameOf(p);
      out_.NewLine(indent + 2);
      out_.DeclStmtOpen();
      // At depth 0 this declares q0, at depth 1 q1. It is initialised from the tested pointer and
      // joins the scope only now, so that just the statements in this block can draw it.
      out_.Declarator(0, kIntPtr, kInner[depth], &init);
      out_.DeclStmtClose();
      scope.pointers.push_back(kInner[depth]);
    }
    WriteStatements(random, scope, indent + 2, depth + 1, random.Between(1, 4));
    // Must come before the else branch, where the pointer declared in the first branch is not
    // visible.
    scope.pointers.resize(saved);
    bool hasElse = random.Chance(40);
    out_.NewLine(indent);
    if (hasElse) {
      out_.IfElse();
      WriteStatements(random, scope, indent + 2, depth + 1, random.Between(1, 3));
      out_.NewLine(indent);
    }
    out_.IfClose(hasElse);
  } else if (draw < 95) {  // while (p != NULL) { ...; p = q; }
    const char* p = PickPointer(random, scope);
    out_.WhileOpen(p);
    WriteStatements(random, scope, indent + 2, depth + 1, random.Between(1, 3));
    out_.NewLine(indent + 2);
    // Ends the body by giving the tested pointer a new value, so that data flows round the loop.
    // The source is drawn freely and may be the same pointer.
    out_.Assignment(NameOf(p), NameOf(PickPointer(random, scope)));
    out_.NewLine(indent);
    out_.WhileClose();
  } else {  // for (int i = 0; i < N; ++i) { ... }
    // Nested loops use i, j and k by depth, so an inner loop does not hide the counter of an outer
    // one.
    const char* counter = kCounters[depth];
    out_.ForOpen(counter, random.Between(2, 64));
    // The counter counts as an ordinary int inside the body, so its address can be taken there. It
    // is removed afterwards because its scope ends with the loop.
    scope.ints.push_back(counter);
    WriteStatements(random, scope, indent + 2, depth + 1, random.Between(1, 4));
    scope.ints.pop_back();
    out_.NewLine(indent);
    out_.ForClose();
  }
}

// Writes one argument for each parameter of the callee, so count and kinds follow its signature.
// `nesting` is 0 for the call of a statement and 1 for a call inside its arguments.
void ArchiveGenerator::WriteCall(Random& random, const BodyScope& scope,
                                 const FunctionShape& callee, unsigned nesting) {
  out_.CallOpen(callee.name);
  for (unsigned i = 0; i < callee.params.size(); ++i) {
    out_.ArgumentOpen(i);
    // An int * argument becomes a call itself in 8 percent of cases. The test on nesting stops at
    // one level, so f(g(x)) can occur but f(g(h(x))) cannot, and the recursion is bounded whatever
    // shapes are drawn.
    if (callee.params[i] == ParamKind::IntPtr && nesting == 0 && random.Chance(8)) {
      // f(g(...), ...): a nested call whose result is passed on.
      const FunctionShape& inner = PickFunction(random, scope.cpp);
      WriteCall(random, scope, inner, nesting + 1);
    } else {
      WriteArgument(random, scope, callee.params[i]);
    }
    out_.ArgumentClose();
  }
  out_.CallClose();
}

void ArchiveGenerator::WriteArgument(Random& random, const BodyScope& scope, ParamKind kind) {
  switch (kind) {
    case ParamKind::IntPtr:
      // Two of five draws pass the address of an int, two pass a pointer and one passes NULL,
      // which is used in C++ units as well.
      switch (random.Below(5)) {
        case 0:
        case 1:
          out_.WriteOperand(AddressOf(PickInt(random, scope)));
          return;
        case 2:
        case 3:
          out_.WriteOperand(NameOf(PickPointer(random, scope)));
          return;
        default:
          out_.WriteOperand(NameOf("NULL"));
          return;
      }
    case ParamKind::Int:
      if (random.Chance(50)) {
        out_.WriteOperand(NumberOf(random.Below(1000)));
      } else {
        out_.WriteOperand(NameOf(PickInt(random, scope)));
      }
      return;
    case ParamKind::CharPtr:
      // A string literal serves here because the scope keeps no char * names.
      out_.WriteOperand(Operand{Operand::Kind::String, {}, kNouns[random.Below(16)], 0});
      return;
    case ParamKind::IntRef:
    case ParamKind::ConstIntRef:
      // A non-const reference cannot bind to a number, so both reference kinds get the name of an
      // int variable.
      out_.WriteOperand(NameOf(PickInt(random, scope)));
      return;
  }
}

}  // namespace vantor::bench
