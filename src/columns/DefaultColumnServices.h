#pragma once
// The column services of a search run with every reader plugged in: file type names and
// icons, shell-link comments, the file-info columns and the five property readers (document
// properties, version resources, pictures, EXIF data, media information).
//
// The program keeps one DefaultColumnServices; each search run takes its services from it:
//   run.MakeColumnServices = [&services] { return services.Make(); };

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "columns/FileColumnContext.h"
#include "columns/media/MediaProps.h"
#include "foundation/FormatSettings.h"

namespace lw {

class ReaderWorkers;

/// The services of one run over parts the caller keeps: `mime` and `icons` must outlive the
/// run (either may be null: its columns stay empty); `media` is shared by the run's picture
/// and EXIF readers; `workers`, when given, runs the readers of outside formats (documents,
/// pictures, EXIF data, media) in worker processes, which end with the run's services;
/// without it they read in the program through their modules. `onWarning` receives the
/// warning of a module that cannot be loaded (standard error when unset).
ColumnServices MakeColumnServices(const MimeTypes* mime, FileIcons* icons,
                                  std::shared_ptr<const MediaReaderSettings> media,
                                  std::shared_ptr<ReaderWorkers> workers = nullptr,
                                  std::function<void(const std::string& line)> onWarning = {});

/// Owner of what every run shares: the MIME database, the icon list the icon column indexes
/// into (the listing's output draws from the same list), and the picture list and exiftool
/// location, looked up once on the first run.
class DefaultColumnServices {
 public:
  DefaultColumnServices();
  ~DefaultColumnServices();
  DefaultColumnServices(const DefaultColumnServices&) = delete;
  DefaultColumnServices& operator=(const DefaultColumnServices&) = delete;

  /// The services of one run; `format` gives the decimal separator of the formatted camera
  /// values (the other columns take the run's own settings). The run's outside-format readers
  /// work in a pool of worker processes of its own (started on the first file that needs
  /// one) when the helper program is there, else in the program.
  /// `pictureColumns`: whether the run shows picture or EXIF columns; without them the
  /// picture list (which asks every image plugin of Qt) and exiftool are not looked up.
  ColumnServices Make(const FormatSettings& format = GlobalFormatSettings(), bool pictureColumns = true);

  /// Receives the warnings of the runs' reader workers (one line each); standard error when
  /// unset.
  std::function<void(const std::string& line)> OnReaderWarning;

  /// The helper program of the worker pools (looked up on first use; empty reads in the
  /// program). Tests and benchmarks set it.
  const std::string& ReaderWorkerProgram();
  void SetReaderWorkerProgram(std::string program);

  const MimeTypes& Mime() const { return *FMime; }
  FileIcons& Icons() { return *FIcons; }
  /// The reader settings of the runs (built on first use).
  const MediaReaderSettings& Media();

 private:
  std::unique_ptr<MimeTypes> FMime;
  std::unique_ptr<FileIcons> FIcons;
  std::once_flag FMediaOnce;
  std::unique_ptr<MediaReaderSettings> FMedia;
  std::optional<std::string> FWorkerProgram;
};

}  // namespace lw
