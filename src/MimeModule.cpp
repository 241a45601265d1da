// The MIME module, "listwright-mime.so": the desktop's MIME database through Qt Core (see
// platform/MimeDatabase.h). The program loads it on the first question about a file's type,
// so a listing without type columns never loads Qt.
#include "platform/MimeDatabase.h"

extern "C" __attribute__((visibility("default"))) lw::IMimeDatabase* LwNewMimeDatabase() {
  return lw::NewQtMimeDatabase();
}
