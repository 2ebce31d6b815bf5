/*
 * Two fuzz entry points that feed arbitrary bytes to the request-data decoder, to the
 * registration-body unscrambler and field splitter, and to the XML answer parser. Each returns
 * false when a round-trip property fails. Decoded request data must re-encode to exactly the
 * input, and split fields must rejoin to exactly the text they came from.
 */
#include "online/fuzz/FuzzTargets.h"

#include "online/Encoders.h"
#include "online/OnlineXml.h"
#include "online/Protocol.h"

namespace kestrova {

bool fuzzRequestData(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    // Whatever decodes is exactly what encodes back to the same digits.
    if (const auto decoded = Online::DecodeRequestData(input, Protocol::kVerifyOffsets)) {
        if (Online::EncodeRequestData(*decoded, Protocol::kVerifyOffsets) != input)
            return false;
        if (const auto fields = Online::splitFields(*decoded);
            fields && Online::joinFields(*fields) != *decoded)
            return false;
    }
    // The registration body: unscrambled, then cut into fields; what is cut joins back whole.
    const QByteArray body = Online::CryptFunc(input, Protocol::kRegisterKeys);
    if (const auto fields = Online::splitFields(body)) {
        if (Online::joinFields(*fields) != body)
            return false;
        (void)Online::fieldValue(*fields, "Login");
    }
    return true;
}

bool fuzzAnswerXml(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    pugi::xml_document doc;
    QString error;
    // A rejected document must come with an error message; a failure without one counts as a
    // broken property.
    if (!OnlineXml::parse(body, doc, &error))
        return !error.isEmpty();
    // Walking these selections and reading their text exercises the text accessor on whatever tree
    // the parser accepted.
    for (const char* path : {"//login/sid", "//login/supporter", "//Movie/ID", "//Movie/AKAList/AKAItem/Name",
                             "//Movie/Cast/CastItem"}) {
        for (const auto& n : doc.select_nodes(path))
            (void)OnlineXml::text(n.node());
    }
    return true;
}

} // namespace kestrova
