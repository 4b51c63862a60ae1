#pragma once

#include "support/Error.h"

// Errors of reading danmaku.
namespace DanmakuError {
inline const QString domain = QStringLiteral("DanmakuError");
enum Code { parseError = 1 };
Error make(Code code);  // with the localised description ("弹幕解析错误")
}  // namespace DanmakuError
