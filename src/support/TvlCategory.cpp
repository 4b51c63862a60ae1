#include "support/TvlCategory.h"

#include <QCryptographicHash>
#include <QHash>
#include <QVariantList>

#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace TvlCategory {

std::optional<QString> md5String(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

std::optional<QString> md5String(const QString& text) { return md5String(text.toUtf8()); }

std::optional<QDateTime> dateByAddingDays(const QDateTime& date, qint64 days) {
    if (!date.isValid()) {
        return std::nullopt;
    }
    QDateTime later = date.addDays(days);
    if (!later.isValid()) {
        return std::nullopt;
    }
    return later;
}

namespace {

// Whether any element lies deeper than the limit below the root (the root at depth 1). An
// explicit walk: the document itself may be far deeper than the stack allows recursion.
bool nestsDeeperThan(const pugi::xml_node& root, int limit) {
    int depth = 1;
    pugi::xml_node node = root;
    for (;;) {
        pugi::xml_node child = node.first_child();
        while (child && child.type() != pugi::node_element) {
            child = child.next_sibling();
        }
        if (child) {
            node = child;
            if (++depth > limit) {
                return true;
            }
            continue;
        }
        // Up until a later element sibling turns up.
        for (;;) {
            if (node == root) {
                return false;
            }
            pugi::xml_node sibling = node.next_sibling();
            while (sibling && sibling.type() != pugi::node_element) {
                sibling = sibling.next_sibling();
            }
            if (sibling) {
                node = sibling;
                break;
            }
            node = node.parent();
            --depth;
        }
    }
}

QVariantMap elementToMap(const pugi::xml_node& element) {
    QVariantMap map;
    for (const pugi::xml_attribute& attr : element.attributes()) {
        map.insert(QString::fromUtf8(attr.name()), QString::fromUtf8(attr.value()));
    }
    // Children are gathered per name first and stored once: copying a growing list out of
    // the map for every child would make large files quadratic.
    std::vector<std::pair<QString, QVariantList>> groups;
    QHash<QString, std::size_t> groupIndex;
    QString text;
    for (const pugi::xml_node& child : element.children()) {
        switch (child.type()) {
            case pugi::node_element: {
                const QString name = QString::fromUtf8(child.name());
                auto found = groupIndex.constFind(name);
                std::size_t index;
                if (found == groupIndex.constEnd()) {
                    index = groups.size();
                    groupIndex.insert(name, index);
                    groups.emplace_back(name, QVariantList());
                } else {
                    index = *found;
                }
                groups[index].second.append(elementToMap(child));
                break;
            }
            case pugi::node_pcdata:
            case pugi::node_cdata:
                text += QString::fromUtf8(child.value());
                break;
            default:
                break;
        }
    }
    for (auto& [name, list] : groups) {
        map.insert(name, std::move(list));
    }
    map.insert(QStringLiteral("_text"), text);
    return map;
}

}  // namespace

std::optional<QVariantMap> dictionaryWithXML(const QByteArray& bytes) {
    pugi::xml_document doc;
    // parse_default without DOCTYPE handling: pugixml never expands entities declared in a
    // DOCTYPE and never fetches anything, so hostile files cannot blow up or reach out.
    const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), options, pugi::encoding_auto);
    if (!parsed) {
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    if (!root || nestsDeeperThan(root, kMaxXMLDepth)) {
        return std::nullopt;
    }
    return elementToMap(root);
}

}  // namespace TvlCategory
