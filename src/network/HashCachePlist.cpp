/*
 * Reads and writes the hash list as an XML property list: one dictionary of entries, each a
 * dictionary of strings. parse is strict and all or nothing, walking both levels with forEachPair
 * and refusing the whole list at the first unexpected shape. Reading goes through pugixml, writing
 * through libplist.
 */
#include "network/HashCachePlist.h"

#include <plist/plist++.h>

#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace {

// DOCTYPE entities are never expanded.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_doctype;

// All refusals share one domain and code; only the text tells them apart.
Error refusal(const QString& why) {
    return Error(HashCachePlist::errorDomain, 1, why);
}

bool isElement(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// Comments and blanks between the elements of a dictionary are allowed; any other text is not.
bool isIgnorable(const pugi::xml_node& node) {
    return node.type() == pugi::node_comment || node.type() == pugi::node_pi ||
           node.type() == pugi::node_declaration || node.type() == pugi::node_doctype;
}

// The element's text, which must be plain text without child elements.
std::optional<QString> textOf(const pugi::xml_node& element) {
    // Joins the pieces, so text split by a comment or a CDATA section comes back whole. An element
    // with no content gives an empty string, which differs from the absent value for a child
    // element.
    QString text;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += QString::fromUtf8(child.value());
        } else if (!isIgnorable(child)) {
            return std::nullopt;
        }
    }
    return text;
}

// Walks a <dict>: alternating <key> and value elements; calls value(key, element) for each
// pair and stops at the first false. Gives false for any other shape.
template <class Value>
bool forEachPair(const pugi::xml_node& dict, Value value) {
    // Also serves as the state: empty means a <key> is expected next, filled means its value is.
    std::optional<QString> key;
    for (const pugi::xml_node& child : dict.children()) {
        if (isIgnorable(child)) {
            continue;
        }
        // Blanks between elements do not get here, because the default pugixml options drop text
        // made only of whitespace; what remains is real stray text.
        if (child.type() != pugi::node_element) {
            return false;
        }
        if (!key) {
            if (!isElement(child, "key")) {
                return false;
            }
            key = textOf(child);
            if (!key) {
                return false;
            }
            continue;
        }
        if (!value(*key, child)) {
            return false;
        }
        key.reset();
    }
    // A key still waiting for its value makes the dictionary malformed: <key>a</key> alone gives
    // false.
    return !key;
}

}  // namespace

Result<HashCachePlist::Entries> HashCachePlist::parse(const QByteArray& bytes) {
    // An empty file counts as a list with no entries, so the importer does not set it aside as
    // corrupt.
    if (bytes.isEmpty()) {
        return Entries{};
    }
    // Tested before the XML parser runs, so that the refusal names the actual format.
    if (bytes.startsWith("bplist")) {
        return refusal(QStringLiteral("a binary property list"));
    }
    pugi::xml_document doc;
    // The encoding is fixed as UTF-8, not detected from the bytes. load_buffer works on its own
    // copy, so the caller's bytes stay unchanged.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
        return refusal(QStringLiteral("not XML (%1 at byte %2)")
                           .arg(QString::fromUtf8(parsed.description()))
                           .arg(parsed.offset));
    }
    const pugi::xml_node root = doc.document_element();
    if (!isElement(root, "plist")) {
        return refusal(QStringLiteral("not a property list"));
    }
    pugi::xml_node top;
    for (const pugi::xml_node& child : root.children()) {
        if (isIgnorable(child)) {
            continue;
        }
        // A filled top means a dictionary was already found, so a second one is refused as well as
        // any other element.
        if (top || !isElement(child, "dict")) {
            return refusal(QStringLiteral("the property list does not hold one dictionary"));
        }
        top = child;
    }
    if (!top) {
        return refusal(QStringLiteral("the property list is empty"));
    }
    Entries entries;
    // False from the inner walk is passed out through this one, so a single bad field refuses the
    // list, and the entries gathered so far are dropped.
    const bool shaped = forEachPair(top, [&entries](const QString& key, const pugi::xml_node& value) {
        if (!isElement(value, "dict")) {
            return false;
        }
        Fields fields;
        const bool strings = forEachPair(value, [&fields](const QString& name, const pugi::xml_node& field) {
            if (!isElement(field, "string")) {
                return false;
            }
            const std::optional<QString> text = textOf(field);
            if (!text) {
                return false;
            }
            fields[name] = *text;
            return true;
        });
        if (!strings) {
            return false;
        }
        // A repeated key replaces the entry read before it.
        entries[key] = std::move(fields);
        return true;
    });
    if (!shaped) {
        return refusal(QStringLiteral("not a dictionary of entries holding strings"));
    }
    return entries;
}

// Writes the same two-level shape that parse accepts, with each value as a string, numbers
// included.
QByteArray HashCachePlist::serialize(const Entries& entries) {
    PList::Dictionary dictionary;
    for (const auto& [key, fields] : entries) {
        PList::Dictionary entry;
        for (const auto& [name, value] : fields) {
            entry.Set(name.toStdString(), PList::String(value.toStdString()));
        }
        dictionary.Set(key.toStdString(), entry);
    }
    const std::string xml = dictionary.ToXml();
    // Copies the characters, so the result does not depend on the local string.
    return QByteArray(xml.data(), static_cast<qsizetype>(xml.size()));
}
