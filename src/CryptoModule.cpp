// The crypto module, "listwright-crypto.so": libcrypto's digests, random bytes and the
// sealing of stored passwords (see platform/Crypto.h). The program loads it on the first
// checksum or stored password, so other runs never load libcrypto.
#include "platform/Crypto.h"

extern "C" __attribute__((visibility("default"))) lw::ICrypto* LwNewCrypto() {
  return lw::NewOpenSslCrypto();
}
