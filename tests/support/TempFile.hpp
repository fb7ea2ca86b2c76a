// TempFile.hpp - a file in the temporary folder holding given text, removed with the object.
//
// The reader tests open it through every creation function that takes a
// file; the program tests hand its path to the vantor binary. Shared test
// support of every layer; it depends on no library. The object owns the
// file: the destructor removes it.
#ifndef VANTOR_TESTS_SUPPORT_TEMPFILE_HPP
#define VANTOR_TESTS_SUPPORT_TEMPFILE_HPP

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_support {

class TempFile {
 public:
  /// Writes `content` to a fresh file whose name ends in `suffix` (for
  /// example ".xml"). When the file cannot be made, path() is empty.
  explicit TempFile(const std::string& content, const std::string& suffix = "") {
    const std::string pattern = "/tmp/vantor-test-XXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return;
    path_ = name.data();
    std::size_t written = 0;
    while (written < content.size()) {
      const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  ~TempFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace test_support

#endif  // VANTOR_TESTS_SUPPORT_TEMPFILE_HPP
