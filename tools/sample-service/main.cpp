// The fake danmaku service as a program, for demos and trying the player by hand:
//   tovalu-sample-service --catalogue FILE [--port N] [--fault MODE --fault-on match|comment]
//                         [--delay MS]
// It listens on 127.0.0.1 only (port 0 or none: any free port) and prints the address, then
// one line per request it receives ("request: METHOD PATH"). With --fault, the match request
// or every episode's comment request gets that misbehaving answer instead of the catalogue's
// (noAnswer: a service that never answers). With --delay, every answer comes MS later.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <cstdio>

#include "support/FakeService.h"

// Turns the command line into a configured FakeService and then hands control to the Qt event
// loop. Port and delay are checked before the service exists; the fault options are checked after
// the catalogue has loaded, because comment faults are scripted from its episodes. Faults and the
// request logger are in place before the service starts listening. The exit code is 2 for a bad
// argument found here and 1 when the catalogue cannot be loaded or the port cannot be opened.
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
    // Names keep the order of allFaults(), so a name's position here later picks the fault at the
    // same position there. Sorting or filtering this list alone would select the wrong fault.
    QStringList faultNames;
    for (const FakeService::Fault fault : FakeService::allFaults()) {
        faultNames << FakeService::faultName(fault);
    }
    const QCommandLineOption faultOption(
        QStringLiteral("fault"), QStringLiteral("Misbehave: %1.").arg(faultNames.join(QStringLiteral(", "))),
        QStringLiteral("MODE"));
    const QCommandLineOption faultOnOption(QStringLiteral("fault-on"),
                                           QStringLiteral("Which requests misbehave: match or comment."),
                                           QStringLiteral("REQUEST"), QStringLiteral("comment"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Answer every request this many milliseconds late."),
                                         QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOption(delayOption);
    parser.addOption(catalogueOption);
    parser.addOption(portOption);
    parser.addOption(faultOption);
    parser.addOption(faultOnOption);
    // Ends the program itself on --help or an unknown option, so every option has to be added
    // before this call.
    parser.process(app);

    if (!parser.isSet(catalogueOption)) {
        std::fprintf(stderr, "tovalu-sample-service: --catalogue FILE is required\n");
        return 2;
    }
    bool portOk = false;
    // A failed conversion also yields 0, which is a valid port, so only the flag tells "abc" from
    // "0". The upper bound keeps the later cast to quint16 exact: 70000 would otherwise wrap to
    // 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "tovalu-sample-service: --port must be a number from 0 to 65535\n");
        return 2;
    }

    bool delayOk = false;
    // Parsed as signed, so "-5" converts and is then refused by the range check, while "2s" fails
    // the conversion.
    const int delay = parser.value(delayOption).toInt(&delayOk);
    if (!delayOk || delay < 0) {
        std::fprintf(stderr, "tovalu-sample-service: --delay must be a number of milliseconds from 0\n");
        return 2;
    }

    FakeService service;
    service.setAnswerDelay(delay);
    QString error;
    if (!service.loadCatalogue(parser.value(catalogueOption), &error)) {
        std::fprintf(stderr, "tovalu-sample-service: cannot read the catalogue %s: %s\n",
                     qPrintable(parser.value(catalogueOption)), qPrintable(error));
        return 1;
    }
    // Without --fault, a --fault-on value is neither checked nor used.
    if (parser.isSet(faultOption)) {
        // The match is exact and case-sensitive; an unknown name gives -1, which must be refused
        // before the index reaches at().
        const qsizetype index = faultNames.indexOf(parser.value(faultOption));
        const QString on = parser.value(faultOnOption);
        if (index < 0 || (on != QLatin1String("match") && on != QLatin1String("comment"))) {
            std::fprintf(stderr, "tovalu-sample-service: --fault is one of %s, --fault-on match or comment\n",
                         qPrintable(faultNames.join(QStringLiteral(", "))));
            return 2;
        }
        const FakeService::Answer answer = FakeService::faultAnswer(FakeService::allFaults().at(index));
        if (on == QLatin1String("match")) {
            service.script(FakeService::matchPath(), answer);
        } else {
            // Each episode has its own comment path, so the answer is scripted once per episode. A
            // missing or empty "episodes" array scripts nothing.
            for (const QJsonValue& episode :
                 service.catalogue().value(QStringLiteral("episodes")).toArray()) {
                service.script(FakeService::commentPath(
                                   episode.toObject().value(QStringLiteral("episodeId")).toInteger()),
                               answer);
            }
        }
    }
    // Connected before start() so that the first request is logged too. The signal carries an
    // index into requests(), not the request itself.
    QObject::connect(&service, &FakeService::requestReceived, &service, [&service](int index) {
        const FakeService::Request request = service.requests().at(index);
        std::printf("request: %s %s\n", qPrintable(request.method), qPrintable(request.path));
        // Output to a pipe or file is normally buffered in blocks, so without the flush a reader
        // would see the line late.
        std::fflush(stdout);
    });
    if (!service.start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "tovalu-sample-service: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Printed only after start() has succeeded, since with port 0 the actual port is not known
    // until the service is listening.
    std::printf("listening on %s\n", qPrintable(service.hostUrl()));
    std::fflush(stdout);
    return app.exec();
}
