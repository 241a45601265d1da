// The printers module, "listwright-printers.so": the CUPS printer system with libcups, which
// the program loads when it first asks about printers (see platform/PrinterModule.cpp).
#include "platform/Printers.h"

extern "C" __attribute__((visibility("default"))) lw::IPrinterSystem* LwNewPrinterSystem() {
  return lw::NewCupsPrinterSystem();
}
