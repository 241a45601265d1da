/*
 * Builds the column services of a search run. MakeColumnServices fills a fresh ColumnServices with
 * the MIME database, the icon list and the document hooks, then adds five property readers in a
 * fixed order. DefaultColumnServices::Make feeds it the parts the object owns. The media reader
 * settings are built once and copied for each run, so each run can set its own format. The worker
 * program is looked up on first use and cached, and a run gets a worker pool only when that
 * program is non-empty.
 */
#include "columns/DefaultColumnServices.h"

#include "columns/DocumentServices.h"
#include "columns/ReaderAdapters.h"
#include "columns/ReaderWorkers.h"
#include "platform/FileIcons.h"
#include "platform/MimeTypes.h"

namespace lw {

ColumnServices MakeColumnServices(const MimeTypes* mime, FileIcons* icons,
                                  std::shared_ptr<const MediaReaderSettings> media,
                                  std::shared_ptr<ReaderWorkers> workers,
                                  std::function<void(const std::string& line)> onWarning) {
  ColumnServices services;
  services.Mime = mime;
  services.Icons = icons;
  AddDocumentServices(services);
  // This order is the order FileColumnContext::ReaderFor walks, so the first reader whose Provides
  // accepts a column is the one that serves it.
  services.Readers.push_back(MakeDocumentColumnReader(workers, onWarning));
  services.Readers.push_back(MakeVersionColumnReader());  // our own bounded reader
  services.Readers.push_back(MakePictureColumnReader(media, workers, onWarning));
  services.Readers.push_back(MakeExifColumnReader(media, workers, onWarning));
  services.Readers.push_back(MakeMediaColumnReader(workers, onWarning));
  return services;
}

DefaultColumnServices::DefaultColumnServices()
    : FMime(std::make_unique<MimeTypes>()), FIcons(std::make_unique<FileIcons>()) {}

DefaultColumnServices::~DefaultColumnServices() = default;

const MediaReaderSettings& DefaultColumnServices::Media() {
  // Built at most once even when runs start on several threads; the German settings are only the
  // starting format, since Make overwrites Format in each run's copy.
  std::call_once(FMediaOnce, [this] {
    FMedia = std::make_unique<MediaReaderSettings>(MediaReaderSettings::Build(FormatSettings::German()));
  });
  return *FMedia;
}

ColumnServices DefaultColumnServices::Make(const FormatSettings& format, bool pictureColumns) {
  std::shared_ptr<MediaReaderSettings> media;
  if (pictureColumns) {
    // A copy of the shared settings, so setting this run's format leaves Media() and later runs'
    // copies untouched.
    media = std::make_shared<MediaReaderSettings>(Media());
    media->Format = format;
  }
  std::shared_ptr<ReaderWorkers> workers;
  if (const std::string& program = ReaderWorkerProgram(); !program.empty())
  {
    workers = std::make_shared<ReaderWorkers>(DefaultReaderWorkerOptions(program));
    if (OnReaderWarning) workers->OnWarning = OnReaderWarning;
  }
  return MakeColumnServices(FMime.get(), FIcons.get(), std::move(media), std::move(workers), OnReaderWarning);
}

const std::string& DefaultColumnServices::ReaderWorkerProgram() {
  // The first call caches whatever the lookup returns, an empty string included, so an empty
  // result is not looked up again.
  if (!FWorkerProgram) FWorkerProgram = lw::ReaderWorkerProgram();
  return *FWorkerProgram;
}

void DefaultColumnServices::SetReaderWorkerProgram(std::string program) {
  FWorkerProgram = std::move(program);
}

}  // namespace lw
