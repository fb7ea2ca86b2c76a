// UnitSplitter.hpp - finds where the units of an archive end, by a light scan of its bytes.
//
// The scan knows just enough of XML to follow the element structure of a
// well-formed document: the prolog (byte order mark, XML declaration,
// comments, processing instructions), start tags with quoted attribute
// values, end tags, comments, CDATA sections and processing instructions
// inside the root. It tells where the root's start tag ends and where each
// unit directly inside the root ends, and gives up on anything it cannot
// vouch for (a document type declaration, an encoding other than UTF-8, a
// child of the root that is not a unit, the root's end, markup it does not
// know); the parse of each piece checks what the scan claimed. Reader
// layer, internal. The splitter holds only its scanning state; the bytes are
// the caller's.
#ifndef VANTOR_READER_UNITSPLITTER_HPP
#define VANTOR_READER_UNITSPLITTER_HPP

#include <cstddef>
#include <string>

class UnitSplitter {
 public:
  enum class Step {
    more,          ///< the bytes end inside a token: give more (position left at its start)
    root_started,  ///< the root's start tag ends at the position
    unit_ended,    ///< a unit directly inside the root ends at the position
    single,        ///< not an archive, or a prolog the splitter does not vouch for
    give_up,       ///< from the position on, nothing more can be split
  };

  /// Scans `bytes[position, size)`, where `bytes` starts at the piece the
  /// caller keeps, and advances `position` past what it has understood.
  /// `at_end`: no byte follows `size`.
  Step next(const char* bytes, std::size_t size, std::size_t& position, bool at_end);

  /// The qualified name of the root, once its start tag has been seen.
  const std::string& root_name() const { return root; }

 private:
  enum class Phase { prolog, content };
  // The end of the start tag at `at` (just past its '>'), or npos when it
  // does not end within the bytes; `empty` tells whether it was "/>", `bad`
  // whether it holds markup no tag can.
  static std::size_t tag_end(const char* bytes, std::size_t size, std::size_t at, bool& empty,
                             bool& bad);

  Phase phase = Phase::prolog;
  int depth = 0;
  bool first_child_seen = false;
  bool at_start = true;
  std::string root;
};

#endif  // VANTOR_READER_UNITSPLITTER_HPP
