/*
 * Pairs each error code of the file manager with its translated description.
 */
#include "files/LocalError.h"

#include <QCoreApplication>

namespace LocalError {

Error make(Code code) {
    switch (code) {
        case fileTypeError:
            return Error(domain, code, QCoreApplication::translate("LocalError", "文件类型错误"));
        case pickFileTypeError:
            return Error(domain, code, QCoreApplication::translate("LocalError", "选择文件失败"));
    }
    // Reached only by a value outside the enum; its description stays empty.
    return Error(domain, code, QString());
}

}  // namespace LocalError
