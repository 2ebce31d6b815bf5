#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova {

// Ed25519 signatures of upgrade packages (libsodium). The launcher carries only the public key; the
// secret key stays with whoever publishes upgrades.
namespace UpgradeSignature {

constexpr int PublicKeySize = 32;
constexpr int SecretKeySize = 64;
constexpr int SignatureSize = 64;

struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};

KeyPair generate();
// Throws KestrovaError when the secret key has the wrong size.
QByteArray sign(const QByteArray& data, const QByteArray& secretKey);
// False for a signature or key of the wrong size, and for any signature the key did not make.
bool verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);

// Keys and signatures travel as base64 text (one line); empty when the text is not of the size.
QByteArray decode(const QByteArray& text, int size);

} // namespace UpgradeSignature

} // namespace kestrova
