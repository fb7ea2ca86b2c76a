// OptionChecks.hpp - the options both programs take alike, declared and checked once.
//
// vantor and vantor-mark both take -j N (how many threads) and --language
// C|C++ (source in this language, whatever its extension). The value each
// is declared with and the check of what was given live here, so that the
// two programs refuse the same command lines with the same reasons; each
// program writes the reason in its own frame (its name first, vantor adds
// where the help is). Tools layer; nothing here owns anything.
#ifndef VANTOR_TOOLS_OPTIONCHECKS_HPP
#define VANTOR_TOOLS_OPTIONCHECKS_HPP

#include <boost/program_options.hpp>

#include <stdexcept>
#include <string>

namespace VantorDriver {

/// A command line that cannot be used; what() is the reason, without the
/// program's name.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The values of "jobs,j" and "language", as both programs declare them.
boost::program_options::value_semantic* JobsValue();
boost::program_options::value_semantic* LanguageValue();

/// The most threads -j gives: far beyond any machine's cores, and small
/// enough for every count the reader and the converter keep.
constexpr unsigned kMaxJobs = 1024;

/// The count -j gives, 0 when it is not given. Throws UsageError unless it
/// is written in decimal digits only (no sign) and is from 1 to kMaxJobs.
unsigned JobsOption(const boost::program_options::variables_map& values);

/// The name --language gives, as given ("C", "c++"), empty when it is not
/// given. Throws UsageError when it names neither C nor C++.
std::string LanguageOption(const boost::program_options::variables_map& values);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_OPTIONCHECKS_HPP
