// OptionChecks.cpp - the options both programs take alike, declared and checked once.
#include "tools/OptionChecks.hpp"

#include <string>

#include "tools/SourceCommandLine.hpp"

namespace VantorDriver {

namespace po = boost::program_options;

// Taken as text: Boost reads "-1" as an unsigned 4294967295, and "+3" as 3.
po::value_semantic* JobsValue() { return po::value<std::string>(); }

po::value_semantic* LanguageValue() { return po::value<std::string>(); }

// Returns 0 only when the option is absent, since an explicit 0 is refused below.
unsigned JobsOption(const po::variables_map& values) {
  if (!values.count("jobs")) return 0;
  const std::string text = values["jobs"].as<std::string>();
  unsigned long jobs = 0;
  bool digits = !text.empty();
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    // Growth stops once the value passes kMaxJobs, so a long number cannot wrap round into range:
    // with a limit of 64, "9999" stays at 99. Later characters are still checked as digits.
    if (digits && jobs <= kMaxJobs) jobs = jobs * 10 + static_cast<unsigned long>(c - '0');
  }
  // Comes before the zero test, so that empty text or "-1" is reported as no number.
  if (!digits) throw UsageError("-j takes a number of threads, not '" + text + "'");
  if (jobs == 0) throw UsageError("-j must be at least 1");
  if (jobs > kMaxJobs)
    throw UsageError("-j takes at most " + std::to_string(kMaxJobs) + " threads, not " + text);
  return static_cast<unsigned>(jobs);
}

// An empty result means the option was not given; otherwise the accepted name is returned as
// typed.
std::string LanguageOption(const po::variables_map& values) {
  if (!values.count("language")) return "";
  const std::string name = values["language"].as<std::string>();
  if (!ParseLanguage(name)) throw UsageError("--language must be C or C++");
  return name;
}

}  // namespace VantorDriver
