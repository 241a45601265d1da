/*
 * Applies the ModuleSetup switches to Qt: a logging filter rule turns off the image I/O
 * categories, and an empty handler drops every Qt message.
 */
#include "platform/QtSetup.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include "platform/ProgramModules.h"

namespace lw {

void MuteLibraryWarnings() { QLoggingCategory::setFilterRules("qt.gui.imageio*=false"); }

void SilenceQtMessages() {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void SetUpQt(const ModuleSetup& setup) {
  if (setup.MuteImageWarnings) MuteLibraryWarnings();
  if (setup.SilenceQtMessages) SilenceQtMessages();
}

}  // namespace lw
