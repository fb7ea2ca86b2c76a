// SourceInput.cpp - C and C++ source inputs of vantor, converted once into markup.
#include "tools/SourceInput.hpp"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "frontend/ParallelConverter.hpp"
#include "frontend/TesselDocument.hpp"
#include "tools/ProgressMeter.hpp"

namespace VantorDriver {
namespace {

/// Converted files waiting for their turn, per conversion thread.
constexpr std::size_t kWindowPerThread = 2;

/// A stream buffer that appends everything written to a StreamCopy.
class CopyBuffer : public std::streambuf {
 public:
  explicit CopyBuffer(StreamCopy& copy) : copy_(copy) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    copy_.Append(&byte, 1);
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize length) override {
    copy_.Append(data, static_cast<std::size_t>(length));
    return length;
  }

 private:
  StreamCopy& copy_;
};

bool EndsWith(const std::string& name, const std::string& ending) {
  return name.size() >= ending.size() &&
         name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

bool IsSourceInput(const std::string& name,
                   const std::optional<VantorFrontend::Language>& language) {
  if (name == "-") return false;
  if (!language) return VantorFrontend::LanguageOfPath(name).has_value();
  for (const char* ending : {".xml", ".xml.gz", ".xml.xz", ".xml.lzma"})
    if (EndsWith(name, ending)) return false;
  return true;
}

std::unique_ptr<StreamCopy> ConvertSources(const std::vector<VantorFrontend::ConversionJob>& jobs,
                                           unsigned threads, std::ostream& err,
                                           ProgressMeter* meter) {
  std::unique_ptr<StreamCopy> copy(new StreamCopy());
  CopyBuffer buffer(*copy);
  std::ostream markup(&buffer);
  // A failure of the copy (no room for the temporary file) comes out as itself.
  markup.exceptions(std::ios::badbit);

  std::uint64_t total = 0;
  std::uint64_t done = 0;
  if (meter != nullptr) {
    for (const VantorFrontend::ConversionJob& job : jobs) {
      std::error_code status;
      const std::uintmax_t size = std::filesystem::file_size(job.path, status);
      if (!status) total += size;
    }
    meter->Begin("converting", total);
  }
  const bool single = jobs.size() == 1;
  VantorFrontend::ArchiveWriter archive(markup);
  if (!single) archive.Begin();
  VantorFrontend::ConvertInOrder(
      jobs, threads, kWindowPerThread * threads,
      [&](std::size_t index, VantorFrontend::ConvertedFile& converted) {
        if (!converted.diagnostics.empty() || !converted.unit.ok) {
          // The progress line goes before the messages and comes back after them.
          if (meter != nullptr) meter->End();
          err << converted.diagnostics << std::flush;
          if (meter != nullptr && converted.unit.ok) {
            meter->Begin("converting", total);
            meter->Add(done);
          }
        }
        if (!converted.unit.ok) throw ConversionFailure{converted.unit.error};
        if (single)
          VantorFrontend::WriteSingleUnit(markup, jobs[index].path, converted.unit);
        else
          archive.Unit(jobs[index].path, converted.unit);
        done += converted.bytes;
        if (meter != nullptr) meter->Add(converted.bytes);
      });
  if (!single) archive.End();
  if (meter != nullptr) meter->End();
  return copy;
}

}  // namespace VantorDriver
