/*
 * Starts the Qt application with a fixed one-entry argv, opens the main window with the parsed
 * command line and runs the event loop; the answer is always ExitCode::Ok.
 */
#include "gui/RunWizard.h"

#include <QApplication>

#include "foundation/SettingsPaths.h"
#include "gui/MainWindow.h"

namespace lw {

ExitCode RunWizard(const TCommandLine& commandLine) {
  // Static because QApplication keeps references to argc and argv.
  static int argc = 1;
  static char name[] = "listwright";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kProgramName));
  QApplication::setApplicationVersion(QString::fromUtf8(kProgramVersion));
  QApplication::setDesktopFileName(QStringLiteral("listwright"));
  MainWindow window(nullptr, SettingsFileName());
  window.Start(commandLine);
  window.show();
  QApplication::exec();
  return ExitCode::Ok;
}

}  // namespace lw
