/*
 * Pairs a code with its description, translated at call time.
 */
#include "danmaku/DanmakuError.h"

#include <QCoreApplication>

namespace DanmakuError {

Error make(Code code) {
    switch (code) {
        case parseError:
            return Error(domain, code, QCoreApplication::translate("DanmakuError", "弹幕解析错误"));
    }
    // Reached only by values outside the enum.
    return Error(domain, code, QString());
}

}  // namespace DanmakuError
