// The fake danmaku service as a program, for demos and trying the player by hand:
//   tovalu-sample-service --catalogue FILE [--port N]
// It listens on 127.0.0.1 only (port 0 or none: any free port) and prints the address.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "support/FakeService.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovalu-sample-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A sample danmaku service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption catalogueOption(QStringLiteral("catalogue"),
                                             QStringLiteral("The catalogue of episodes to serve (JSON)."),
                                             QStringLiteral("FILE"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The port (0: any free port)."), QStringLiteral("N"),
                                        QStringLiteral("0"));
    parser.addOption(catalogueOption);
    parser.addOption(portOption);
    parser.process(app);

    if (!parser.isSet(catalogueOption)) {
        std::fprintf(stderr, "tovalu-sample-service: --catalogue FILE is required\n");
        return 2;
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "tovalu-sample-service: --port must be a number from 0 to 65535\n");
        return 2;
    }

    FakeService service;
    QString error;
    if (!service.loadCatalogue(parser.value(catalogueOption), &error)) {
        std::fprintf(stderr, "tovalu-sample-service: cannot read the catalogue %s: %s\n",
                     qPrintable(parser.value(catalogueOption)), qPrintable(error));
        return 1;
    }
    if (!service.start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "tovalu-sample-service: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(service.hostUrl()));
    std::fflush(stdout);
    return app.exec();
}
