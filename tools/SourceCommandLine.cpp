// SourceCommandLine.cpp - the parts of a command line that say how source is converted.
#include "tools/SourceCommandLine.hpp"

#include <memory>

namespace VantorDriver {

std::vector<VantorFrontend::ConversionJob> PlanJobs(const std::vector<std::string>& files,
                                                    const std::string& buildDir,
                                                    const VantorFrontend::MarkOptions& base) {
  std::unique_ptr<VantorFrontend::BuildFlags> database;
  if (!buildDir.empty()) {
    std::string error;
    database = VantorFrontend::BuildFlags::Load(buildDir, error);
    if (!database) throw error;
  }
  return VantorFrontend::PlanConversions(files, database.get(), base);
}

}  // namespace VantorDriver
