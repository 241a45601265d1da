// Reads the picture and EXIF columns of every JPEG in a folder the way the listing does (one
// MediaProps per file: picture size, camera data, then each column's text) and prints the
// best wall-clock time of several passes in seconds.
//   media_bench FOLDER [PASSES]

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "columns/media/MediaProps.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: media_bench FOLDER [PASSES]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());

  lw::MediaReaderSettings settings;
  settings.PictureExts = lw::BuildPictureExts();
  const lw::MediaColumn columns[] = {
      lw::MediaColumn::ImageWidth,       lw::MediaColumn::ImageHeight,      lw::MediaColumn::ExifCamera,
      lw::MediaColumn::ExifWidth,        lw::MediaColumn::ExifHeight,       lw::MediaColumn::ExifExposureTime,
      lw::MediaColumn::ExifFocalLength,  lw::MediaColumn::ExifFNumber,      lw::MediaColumn::ExifISO,
      lw::MediaColumn::ExifFlash,        lw::MediaColumn::ExifLensID};
  double best = 1e100;
  std::size_t exifFiles = 0, cells = 0;
  for (int pass = 0; pass < passes; ++pass) {
    exifFiles = cells = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : names) {
      lw::MediaProps props(folder + "/" + name, ".jpg", settings);
      props.LoadPicture();
      if (props.LoadExif()) ++exifFiles;
      for (lw::MediaColumn c : columns) cells += props.ColumnText(c).size();
      cells += props.ExifPhotoDate().has_value() ? 1 : 0;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("files=%zu exif=%zu chars=%zu seconds=%.4f\n", names.size(), exifFiles, cells, best);
  return exifFiles == 0 ? 1 : 0;
}
