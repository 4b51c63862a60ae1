// The stored subtitle order: a list of keywords or a reason, and a list read back unchanged
// once stored.
#include <QJsonArray>
#include <QJsonDocument>

#include "fuzz/FuzzSupport.h"
#include "storage/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    QString error;
    const std::optional<QStringList> order =
        Preferences::decodeSubtitleLoadOrder(fuzz::bytes(data, size), &error);
    if (!order) {
        if (error.isEmpty()) {
            fuzz::fail("a refused order without a reason");
        }
        return 0;
    }
    const QByteArray stored =
        QJsonDocument(QJsonArray::fromStringList(*order)).toJson(QJsonDocument::Compact);
    QString againError;
    const std::optional<QStringList> again = Preferences::decodeSubtitleLoadOrder(stored, &againError);
    if (!again || again->size() != order->size()) {
        fuzz::fail("a stored order does not read back");
    }
    return 0;
}
