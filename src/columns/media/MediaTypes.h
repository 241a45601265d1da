#pragma once
// Which files the picture, photo-data and media readers are tried on: the fixed pattern lists
// of the photo and media readers, the picture list built from the installed image readers,
// the "Bild-Dateien" file group, and the extension test every reader's caller uses.

#include <string>
#include <string_view>

namespace lw {

/// Audio and video files the media reader is tried on ("*.mp3;*.wav;...").
const std::string& MediaFileTypes();
/// The audio part of MediaFileTypes: the masks of the file group "Audio-Dateien".
const std::string& MediaFileTypesAudio();
/// The video part of MediaFileTypes: the masks of the file group "Video-Dateien".
const std::string& MediaFileTypesVideo();

/// Photo files whose camera data is read ("*.jpg;*.jpeg;...;*.x3f").
const std::string& ExifFileTypes();
/// The photo files read directly as JPEG and as TIFF; the rest of ExifFileTypes goes through
/// the external tool.
const std::string& ExifJpegFileTypes();
const std::string& ExifTiffFileTypes();

/// True when the extension `fileExt` (with its dot, as ".JPG") occurs in the pattern list
/// `patterns`, letter case ignored. The test is on the list's text, so ".tif" is found in
/// "*.tif;*.tiff" and ".mp" in "*.mp3". An empty extension never matches.
bool ExtensionInList(std::string_view fileExt, std::string_view patterns);

/// The pictures the picture columns are filled for (`PictureExts`): "*.ext" for every format
/// the installed image readers load, joined with ";". Computed anew on each call (it asks the
/// image library): build it once and keep it.
std::string BuildPictureExts();

/// The masks of the file group "Bild-Dateien": `pictureExts` and ExifFileTypes joined, split at
/// ";", sorted letter case ignored, repeats dropped, joined with ";".
std::string ImageFileGroupMasks(std::string_view pictureExts);
/// ImageFileGroupMasks(BuildPictureExts()).
std::string ImageFileGroupMasks();

}  // namespace lw
