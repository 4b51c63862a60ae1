// A comment answer: JSON, its decoding, and every entry's "p" text.
#include "fuzz/FuzzSupport.h"
#include "network/CommentCollection.h"
#include "network/JsonReader.h"
#include "network/Response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QByteArray input = fuzz::bytes(data, size);
    const Result<QJsonValue> parsed = JsonReader::parse(input);
    if (parsed) {
        const Response<CommentCollection> response = Response<CommentCollection>::decode(parsed.value());
        (void)response.description();
    }
    // The same bytes as one "p" text.
    Comment comment;
    comment.applyP(QString::fromUtf8(input));
    return 0;
}
