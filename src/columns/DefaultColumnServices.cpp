#include "columns/DefaultColumnServices.h"

#include "columns/DocumentServices.h"
#include "columns/ReaderAdapters.h"
#include "platform/FileIcons.h"
#include "platform/MimeTypes.h"

namespace lw {

ColumnServices MakeColumnServices(const MimeTypes* mime, FileIcons* icons,
                                  std::shared_ptr<const MediaReaderSettings> media) {
  ColumnServices services;
  services.Mime = mime;
  services.Icons = icons;
  AddDocumentServices(services);
  services.Readers.push_back(MakeDocumentColumnReader());
  services.Readers.push_back(MakeVersionColumnReader());
  services.Readers.push_back(MakePictureColumnReader(media));
  services.Readers.push_back(MakeExifColumnReader(media));
  services.Readers.push_back(MakeMediaColumnReader());
  return services;
}

DefaultColumnServices::DefaultColumnServices()
    : FMime(std::make_unique<MimeTypes>()), FIcons(std::make_unique<FileIcons>()) {}

DefaultColumnServices::~DefaultColumnServices() = default;

const MediaReaderSettings& DefaultColumnServices::Media() {
  std::call_once(FMediaOnce, [this] {
    FMedia = std::make_unique<MediaReaderSettings>(MediaReaderSettings::Build(FormatSettings::German()));
  });
  return *FMedia;
}

ColumnServices DefaultColumnServices::Make(const FormatSettings& format) {
  auto media = std::make_shared<MediaReaderSettings>(Media());
  media->Format = format;
  return MakeColumnServices(FMime.get(), FIcons.get(), std::move(media));
}

}  // namespace lw
