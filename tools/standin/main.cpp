// The stand-in service on its own: serves a data folder on 127.0.0.1 and
// prints the port it listens on, so a launcher can read it.

#include "standinserver.h"
#include "standinstate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

// Parses the options, then starts in a fixed order: the data folder must exist (exit 2), an
// optional log file must open (exit 2), and the server must bind (exit 1). A port that is absent
// or not a number parses as 0, so any free port is taken. The chosen port goes to stdout alone on
// its line and is flushed at once, before the event loop starts, so a reader on a pipe sees it
// immediately. The state is declared before the server, so it outlives it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelva-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in for the microscopy web service, answering from a data folder."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringList { QStringLiteral("d"), QStringLiteral("data") },
        QStringLiteral("The data folder to serve."), QStringLiteral("folder"));
    const QCommandLineOption portOption(QStringList { QStringLiteral("p"), QStringLiteral("port") },
        QStringLiteral("The port (default: any free one)."), QStringLiteral("port"),
        QStringLiteral("0"));
    const QCommandLineOption logOption(QStringList { QStringLiteral("l"), QStringLiteral("log") },
        QStringLiteral("Append every request line to this file."), QStringLiteral("file"));
    parser.addOptions({ dataOption, portOption, logOption });
    parser.process(app);

    const QString dataDir = parser.value(dataOption);
    if (dataDir.isEmpty() || !QFileInfo(dataDir).isDir()) {
        std::fprintf(stderr, "zelva-standin: --data must name a folder\n");
        return 2;
    }
    StandinState state;
    StandinServer server(dataDir, &state);
    if (parser.isSet(logOption) && !server.setLogFile(parser.value(logOption))) {
        std::fprintf(stderr, "zelva-standin: cannot open the log file\n");
        return 2;
    }
    if (!server.listen(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "zelva-standin: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
