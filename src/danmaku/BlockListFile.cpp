#include "danmaku/BlockListFile.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include "danmaku/BlockRule.h"

namespace {

Error fileError(const QFileDevice& file) {
    return Error(QStringLiteral("QFileDevice"), static_cast<int>(file.error()), file.errorString());
}

}  // namespace

BlockListFile::Import BlockListFile::parse(const QByteArray& bytes) {
    Import result;
    QSet<QString> seen;
    // Another encoding with its byte order mark (what some editors write when asked for
    // "Unicode") is read as such, when its lines break in that encoding too: "\xFF\xFE" also
    // starts files that are no text at all, which are then read line by line as UTF-8.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError() && (text.contains(QLatin1Char('\n')) || !bytes.contains('\n'))) {
            return parse(text.toUtf8());
        }
    }
    // Without a mark, NUL bytes in every other place or so mean UTF-16 (or no text at all): no
    // line of it is a rule. A stray NUL only costs its line (BlockRule refuses it).
    if (bytes.count('\0') * 4 >= bytes.size() && !bytes.isEmpty()) {
        result.problems.append(
            tr("文件不是 UTF-8 文本（含有 NUL 字节，可能是没有字节顺序标记的 UTF-16）：请另存为 UTF-8"));
        return result;
    }
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF")) {
        rest = rest.sliced(3);
    }
    int number = 0;
    while (!rest.isEmpty()) {
        ++number;
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const auto refuse = [&](const QString& why) {
            result.problems.append(tr("第 %1 行：%2").arg(number).arg(why));
        };
        // The length first: a huge line is refused without being decoded.
        if (line.size() > BlockRule::kMaxLength * 4) {
            refuse(tr("超过 %1 个字符").arg(BlockRule::kMaxLength));
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(line);
        if (decoder.hasError()) {
            refuse(tr("不是有效的 UTF-8 文本"));
            continue;
        }
        if (text.trimmed().isEmpty()) {
            continue;
        }
        if (text.trimmed().size() > BlockRule::kMaxLength) {
            refuse(tr("超过 %1 个字符").arg(BlockRule::kMaxLength));
            continue;
        }
        const Result<BlockRule> rule = BlockRule::parse(text);
        if (!rule) {
            refuse(rule.error().description());
            continue;
        }
        const QString written = rule.value().text();
        if (!seen.contains(written)) {
            seen.insert(written);
            result.rules.append(written);
        }
    }
    return result;
}

Result<BlockListFile::Import> BlockListFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fileError(file);
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fileError(file);
    }
    return parse(bytes);
}

QByteArray BlockListFile::serialize(const QStringList& rules) {
    QByteArray bytes;
    for (const QString& rule : rules) {
        bytes += rule.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

std::optional<Error> BlockListFile::write(const QString& path, const QStringList& rules) {
    const QByteArray bytes = serialize(rules);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return fileError(file);
    }
    return std::nullopt;
}
