// The benchmark links libcrypto itself: its digests come straight from the library, not
// through the program's crypto module.
#include "platform/Crypto.h"

namespace lw {

std::unique_ptr<ICrypto> LoadCrypto(std::string*) { return std::unique_ptr<ICrypto>(NewOpenSslCrypto()); }

}  // namespace lw
