/*
 * Makes the library through the crypto module's entry LwNewCrypto and owns it; null when that
 * entry cannot be found.
 */
#include "platform/Crypto.h"

#include "platform/ProgramModules.h"

namespace lw {

std::unique_ptr<ICrypto> LoadCrypto(std::string* error) {
  using Entry = ICrypto* (*)();
  if (const auto make = ProgramModuleFunction<Entry>(kCryptoModule, "LwNewCrypto", error))
    return std::unique_ptr<ICrypto>(make());
  return nullptr;
}

}  // namespace lw
