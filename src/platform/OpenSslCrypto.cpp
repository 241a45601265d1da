// libcrypto behind ICrypto; built into the crypto module only (see platform/Crypto.h).
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/Crypto.h"

namespace lw {
namespace {

// Sealed text is laid out as salt, then ciphertext as long as the plain text, then the GCM tag: 10
// plain bytes give 16 + 10 + 16 = 42 sealed bytes.
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kTagSize = 16;
constexpr int kIterations = 20000;

// Two lower-case hex digits per byte, high nibble first: the byte 0xA5 becomes "a5", and a 32-byte
// digest gives 64 characters.
std::string Hex(const unsigned char* data, unsigned len) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(len * 2, '0');
  for (unsigned i = 0; i < len; ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 15];
  }
  return out;
}

// Owns the fetched algorithm and the context and frees both once; copying is deleted so no two
// objects free the same pointers.
class OpenSslDigest : public IDigest {
 public:
  OpenSslDigest(EVP_MD* md, EVP_MD_CTX* ctx) : FMd(md), FCtx(ctx) {}
  ~OpenSslDigest() override {
    EVP_MD_CTX_free(FCtx);
    EVP_MD_free(FMd);
  }
  OpenSslDigest(const OpenSslDigest&) = delete;
  OpenSslDigest& operator=(const OpenSslDigest&) = delete;

  // Begin sets the context up for FMd and has to come before Update and Finish; calling it again
  // starts a new digest on the same objects.
  bool Begin() override { return EVP_DigestInit_ex2(FCtx, FMd, nullptr) == 1; }
  void Update(const unsigned char* data, std::size_t len) override {
    if (len) EVP_DigestUpdate(FCtx, data, len);
  }
  std::string Finish() override {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(FCtx, md, &len) != 1) return {};
    return Hex(md, len);
  }

 private:
  EVP_MD* FMd;
  EVP_MD_CTX* FCtx;
};

/// Key (32 bytes) and nonce (12 bytes) from the secret and the salt.
bool DeriveKey(std::string_view secret, const unsigned char* salt, unsigned char out[44]) {
  // PBKDF2-HMAC-SHA256 with 20000 rounds yields 44 bytes in one call: bytes 0 to 31 become the
  // AES-256 key and bytes 32 to 43 the GCM nonce, so equal secret and salt always give the same
  // pair.
  return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt,
                           static_cast<int>(kSaltSize), kIterations, EVP_sha256(), 44, out) == 1;
}

class OpenSslCrypto : public ICrypto {
 public:
  std::unique_ptr<IDigest> NewDigest(const char* name) const override {
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // When only one of the two could be made, that one is freed here and the caller gets null.
    if (md && ctx) return std::make_unique<OpenSslDigest>(md, ctx);
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    return nullptr;
  }

  bool RandomBytes(unsigned char* out, std::size_t size) const override {
    return RAND_bytes(out, static_cast<int>(size)) == 1;
  }

  std::string Seal(std::string_view plain, std::string_view secret) const override {
    std::string out(kSaltSize + plain.size() + kTagSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    unsigned char derived[44];
    // The random salt is written into the output's first 16 bytes and the key is derived from it
    // there, so each call gets a fresh key and nonce.
    if (!RandomBytes(bytes, kSaltSize) || !DeriveKey(secret, bytes, derived)) return {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, derived, derived + 32) == 1 &&
              EVP_EncryptUpdate(ctx, bytes + kSaltSize, &len,
                                reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, bytes + kSaltSize + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                                  bytes + kSaltSize + plain.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(derived, sizeof derived);
    // Even empty plain text seals to 32 bytes, so an empty result only means failure; the derived
    // bytes are wiped on both paths.
    return ok ? out : std::string();
  }

  std::optional<std::string> Open(std::string_view sealed, std::string_view secret) const override {
    if (sealed.size() < kSaltSize + kTagSize) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(sealed.data());
    const std::size_t cipherSize = sealed.size() - kSaltSize - kTagSize;
    unsigned char derived[44];
    if (!DeriveKey(secret, data, derived)) return std::nullopt;
    std::string plain(cipherSize, '\0');
    // The tag is copied out of the const view because the set-tag control takes a writable buffer.
    std::string tag(sealed.substr(sealed.size() - kTagSize));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, derived, derived + 32) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                data + kSaltSize, static_cast<int>(cipherSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(derived, sizeof derived);
    // The final step fails when the tag does not match, as with a wrong secret or changed bytes,
    // and the decrypted text is then dropped.
    if (!ok) return std::nullopt;
    return plain;
  }
};

}  // namespace

// The caller owns the returned object.
ICrypto* NewOpenSslCrypto() { return new OpenSslCrypto(); }

}  // namespace lw
