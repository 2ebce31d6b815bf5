/*
 * Wraps libsodium's Ed25519 calls for upgrade packages: making a key pair, signing detached,
 * verifying detached and decoding base64 keys and signatures. Each public function calls
 * initSodium first, so the library is started before any crypto call. A wrong size is handled in
 * two ways: sign throws, while verify answers false and decode answers an empty array.
 */
#include "launcher/UpgradeSignature.h"

#include "store/KestrovaError.h"

#include <sodium.h>

namespace kestrova {

namespace {

void initSodium() {
    // sodium_init returns 0 on the first start and 1 when the library is already started, so only
    // a negative result is a failure, and calling it on every use is harmless.
    if (sodium_init() < 0)
        throw KestrovaError(7, QStringLiteral("The signature library could not be started"));
}

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

} // namespace

UpgradeSignature::KeyPair UpgradeSignature::generate() {
    initSodium();
    KeyPair k{QByteArray(PublicKeySize, '\0'), QByteArray(SecretKeySize, '\0')};
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

QByteArray UpgradeSignature::sign(const QByteArray& data, const QByteArray& secretKey) {
    initSodium();
    if (secretKey.size() != SecretKeySize)
        throw KestrovaError(5, QStringLiteral("The signing key is not an Ed25519 secret key"));
    QByteArray signature(SignatureSize, '\0');
    // The length pointer is null because a detached Ed25519 signature always fills SignatureSize
    // bytes.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytes(data),
                         quint64(data.size()), bytes(secretKey));
    return signature;
}

bool UpgradeSignature::verify(const QByteArray& data, const QByteArray& signature,
                              const QByteArray& publicKey) {
    initSodium();
    if (signature.size() != SignatureSize || publicKey.size() != PublicKeySize)
        return false;
    return crypto_sign_verify_detached(bytes(signature), bytes(data), quint64(data.size()),
                                       bytes(publicKey)) == 0;
}

QByteArray UpgradeSignature::decode(const QByteArray& text, int size) {
    const auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64 characters fail the decode, and a decode of any other length is also turned
    // into an empty array.
    if (!decoded || decoded.decoded.size() != size)
        return {};
    return decoded.decoded;
}

} // namespace kestrova
