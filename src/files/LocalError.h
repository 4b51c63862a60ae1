#pragma once

#include "support/Error.h"

// Errors of the file manager.
namespace LocalError {
inline const QString domain = QStringLiteral("LocalError");
enum Code { fileTypeError = 1, pickFileTypeError = 2 };
Error make(Code code);  // with the localised description ("文件类型错误", "选择文件失败")
}  // namespace LocalError
