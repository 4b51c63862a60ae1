/*
 * Answers the root interface from the model's static constants; only Raise and Quit need the model
 * object, which emits them as requests for the player to carry out.
 */
#include "desktop/MprisRootAdaptor.h"

#include "desktop/MprisModel.h"

MprisRootAdaptor::MprisRootAdaptor(QObject* host, MprisModel* model)
    : QDBusAbstractAdaptor(host), model_(model) {}

QString MprisRootAdaptor::identity() const {
    return MprisModel::identity();
}

QString MprisRootAdaptor::desktopEntry() const {
    return MprisModel::desktopEntry();
}

QStringList MprisRootAdaptor::supportedUriSchemes() const {
    return MprisModel::supportedUriSchemes();
}

QStringList MprisRootAdaptor::supportedMimeTypes() const {
    return MprisModel::supportedMimeTypes();
}

void MprisRootAdaptor::Raise() {
    model_->raise();
}

void MprisRootAdaptor::Quit() {
    model_->quit();
}
