// library_table_prototypes.cpp - writes a C file that calls every row of the built-in table.
//
// The file includes the C library's and POSIX's headers and calls each
// function of the table with as many arguments as its row declares (0 for
// each, which converts to any pointer or number). Compiled with implicit
// declarations as errors, it fails for a row that names no function of the
// system headers or whose number of parameters differs from the prototype:
// the test library_table_prototypes. Macros of the language are left out.
#include <iostream>

#include "wholeprogram/LibrarySummaries.hpp"

int main() {
  std::cout << "#define _GNU_SOURCE 1\n";
  for (const char* header :
       {"stdlib.h", "string.h",   "strings.h", "stdio.h",     "wchar.h",    "inttypes.h",
        "time.h",   "signal.h",   "pthread.h", "threads.h",   "search.h",   "ftw.h",
        "dirent.h", "dlfcn.h",    "link.h",    "locale.h",    "langinfo.h", "unistd.h",
        "fcntl.h",  "sys/stat.h", "netdb.h",   "arpa/inet.h", "pwd.h",      "grp.h",
        "setjmp.h", "ctype.h",    "math.h",    "iconv.h",     "libgen.h",   "malloc.h"})
    std::cout << "#include <" << header << ">\n";
  std::cout << "void every_row(void);\nvoid every_row(void) {\n";
  for (const auto& [name, summary] : VantorAnalysis::LibraryTable()) {
    if (summary.parameters < 0) continue;
    std::cout << "  (void)" << name << "(";
    for (int i = 0; i < summary.parameters; ++i) std::cout << (i ? ", 0" : "0");
    std::cout << ");\n";
  }
  std::cout << "}\n";
  return 0;
}
