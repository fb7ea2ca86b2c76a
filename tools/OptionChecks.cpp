// OptionChecks.cpp - the options both programs take alike, declared and checked once.
#include "tools/OptionChecks.hpp"

#include "tools/SourceCommandLine.hpp"

namespace VantorDriver {

namespace po = boost::program_options;

po::value_semantic* JobsValue() { return po::value<unsigned>(); }

po::value_semantic* LanguageValue() { return po::value<std::string>(); }

unsigned JobsOption(const po::variables_map& values) {
  if (!values.count("jobs")) return 0;
  const unsigned jobs = values["jobs"].as<unsigned>();
  if (jobs == 0) throw UsageError("-j must be at least 1");
  return jobs;
}

std::string LanguageOption(const po::variables_map& values) {
  if (!values.count("language")) return "";
  const std::string name = values["language"].as<std::string>();
  if (!ParseLanguage(name)) throw UsageError("--language must be C or C++");
  return name;
}

}  // namespace VantorDriver
