#pragma once
// The cryptographic library (libcrypto): running digests, random bytes and the sealing of
// stored passwords. It lives in the module "listwright-crypto.so" (src/CryptoModule.cpp),
// loaded on first use, so a listing without checksum columns that reads no stored password
// never loads libcrypto.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lw {

/// The crypto module's name (platform/ProgramModules.h).
inline constexpr const char* kCryptoModule = "crypto";

/// One running digest on a reusable context; fed by one thread at a time.
class IDigest {
 public:
  virtual ~IDigest() = default;
  /// Starts afresh; false when the library cannot.
  virtual bool Begin() = 0;
  virtual void Update(const unsigned char* data, std::size_t size) = 0;
  /// The digest of everything fed since Begin in lower-case hexadecimal; empty on failure.
  virtual std::string Finish() = 0;
};

class ICrypto {
 public:
  virtual ~ICrypto() = default;
  /// A digest by the library's name ("MD5", "SHA1"); null when the library has none.
  virtual std::unique_ptr<IDigest> NewDigest(const char* name) const = 0;
  /// Fills `out` with random bytes; false when the library cannot.
  virtual bool RandomBytes(unsigned char* out, std::size_t size) const = 0;
  /// `plain` enciphered with AES-256-GCM under key and nonce derived from `secret` and a
  /// random salt (PBKDF2-HMAC-SHA-256, 20,000 rounds): the salt (16 bytes), the cipher text
  /// and the tag (16 bytes). Empty on failure.
  virtual std::string Seal(std::string_view plain, std::string_view secret) const = 0;
  /// What Seal enciphered; nothing when the bytes are damaged or the secret is another.
  virtual std::optional<std::string> Open(std::string_view sealed, std::string_view secret) const = 0;
};

/// The library from the crypto module, loaded on first use; null when the module cannot be
/// loaded, with the German message in `error` (when given).
std::unique_ptr<ICrypto> LoadCrypto(std::string* error = nullptr);

/// libcrypto itself: what the module's entry "LwNewCrypto" makes.
ICrypto* NewOpenSslCrypto();

}  // namespace lw
