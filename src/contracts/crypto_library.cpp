#include "contracts/crypto_library.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <algorithm>
#include <string>

#include "platform/dynamic_symbols.h"

namespace ostrel::contracts {

namespace {

#define OSTREL_CRYPTO_SONAME_(major) "libcrypto.so." #major
#define OSTREL_CRYPTO_SONAME(major) OSTREL_CRYPTO_SONAME_(major)
// The library of the major version the headers describe.
constexpr const char* kCryptoLibrary = OSTREL_CRYPTO_SONAME(OPENSSL_VERSION_MAJOR);

struct CryptoApi {
  decltype(&EVP_Digest) digest = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
};

// Opened once, by the first caller (a function-local static is initialised
// under the runtime's lock); a library that cannot be opened leaves both entry
// points null and every digest fails.
const CryptoApi& Api() {
  static const CryptoApi api = [] {
    CryptoApi loaded;
    void* library = ::dlopen(kCryptoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return loaded;
    std::string missing;
    platform::BindSymbol(library, OSTREL_SYMBOL_NAME(EVP_Digest), loaded.digest, missing);
    platform::BindSymbol(library, OSTREL_SYMBOL_NAME(EVP_sha256), loaded.sha256, missing);
    if (!missing.empty()) {
      ::dlclose(library);
      return CryptoApi{};
    }
    return loaded;
  }();
  return api;
}

}  // namespace

bool Sha256(std::string_view text, std::array<unsigned char, kSha256Size>& digest) {
  const CryptoApi& api = Api();
  if (api.digest == nullptr || api.sha256 == nullptr) return false;
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int length = 0;
  if (api.digest(text.data(), text.size(), out.data(), &length, api.sha256(), nullptr) != 1 || length != kSha256Size) {
    return false;
  }
  std::copy(out.begin(), out.begin() + kSha256Size, digest.begin());
  return true;
}

}  // namespace ostrel::contracts
