// SourceCommandLine.cpp - the parts of a command line that say how source is converted.
#include "tools/SourceCommandLine.hpp"

#include <fnmatch.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/OptionChecks.hpp"

namespace VantorDriver {

namespace fs = std::filesystem;

namespace {

/// `path` relative to `folder` when it lies beneath it, else empty.
std::string Beneath(const fs::path& path, const fs::path& folder) {
  // Compares the two paths component by component without touching the disk, so symlinks are not
  // resolved. Against "/a/b", "/a/b/x.c" gives "x.c", while "/a/c/x.c" gives "../c/x.c" and is
  // turned away by its leading "..".
  const fs::path relative = path.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return "";
  return relative.string();
}

bool Matches(const std::string& glob, const std::string& path) {
  // An empty path stands for a form that does not apply; without the test an empty glob would
  // match it.
  return !path.empty() && fnmatch(glob.c_str(), path.c_str(), 0) == 0;
}

}  // namespace

bool IsExcluded(const std::string& path, const std::string& databaseFolder,
                const std::vector<std::string>& globs) {
  if (globs.empty()) return false;
  // The error code keeps the calls below from throwing. If the working folder cannot be found, its
  // path is empty, Beneath returns "" and that form matches nothing.
  std::error_code error;
  const fs::path file = fs::path(path).lexically_normal();
  const fs::path database = fs::absolute(databaseFolder, error).lexically_normal();
  const fs::path working = fs::current_path(error);
  const std::string forms[] = {file.string(), Beneath(file, database), Beneath(file, working)};
  for (const std::string& glob : globs)
    for (const std::string& form : forms)
      if (Matches(glob, form)) return true;
  return false;
}

std::string WorkingFolderNote(const std::string& file, const std::string& buildDir) {
  const fs::path given = fs::path(file).lexically_normal();
  std::error_code missing;
  if (buildDir.empty() || given.is_absolute() || given.empty() || fs::exists(given, missing))
    return "";
  // A database that cannot be loaded only means no note; the reason is dropped here, whereas
  // PlanJobs throws it.
  std::string error;
  const std::unique_ptr<VantorFrontend::BuildFlags> database =
      VantorFrontend::BuildFlags::Load(buildDir, error);
  if (!database) return "";
  // The leading slash makes the match start at a whole component: "a.c" finds "/src/a.c" but not
  // "/src/ba.c".
  const std::string ending = "/" + given.string();
  for (const std::string& named : database->Files())
    if (named.size() > ending.size() &&
        named.compare(named.size() - ending.size(), ending.size(), ending) == 0)
      return "files are found from the working folder, not from the database's; it names " + named;
  return "";
}

std::vector<VantorFrontend::ConversionJob> PlanJobs(const std::vector<std::string>& files,
                                                    const std::string& buildDir,
                                                    const VantorFrontend::MarkOptions& base,
                                                    const std::vector<std::string>& excludes) {
  std::unique_ptr<VantorFrontend::BuildFlags> database;
  if (!buildDir.empty()) {
    std::string error;
    database = VantorFrontend::BuildFlags::Load(buildDir, error);
    if (!database) throw error;
  }
  std::vector<VantorFrontend::ConversionJob> jobs =
      VantorFrontend::PlanConversions(files, database.get(), base);
  // Excludes thin out only the database's own list; files named explicitly are kept even when a
  // glob matches them.
  if (excludes.empty() || !files.empty() || jobs.empty()) return jobs;
  // The folder of the database: buildDir, or the folder of the file it names.
  std::error_code error;
  // For a bare "compile_commands.json" the parent path is empty, which the loop below replaces
  // with ".".
  const std::string folder =
      fs::is_directory(buildDir, error) ? buildDir : fs::path(buildDir).parent_path().string();
  const std::size_t all = jobs.size();
  std::vector<VantorFrontend::ConversionJob> kept;
  for (VantorFrontend::ConversionJob& job : jobs)
    if (!IsExcluded(job.path, folder.empty() ? "." : folder, excludes))
      kept.push_back(std::move(job));
  // An empty job list has already returned above, so reaching this means the globs removed every
  // job.
  if (kept.empty())
    throw UsageError("--exclude leaves none of the " + std::to_string(all) + " files of " +
                     buildDir + "'s compilation database");
  return kept;
}

}  // namespace VantorDriver
