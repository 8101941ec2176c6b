// Writes a sample data folder for the stand-in service.

#include "sampledata.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Text on the slide images needs fonts, hence a GUI application; no
    // window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zelva-sampledata"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a data folder for zelva-standin."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The folder to write."));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Seed of the synthetic tissue."), QStringLiteral("number"),
        QStringLiteral("1"));
    parser.addOption(seedOption);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QString error;
    if (!writeSampleData(
            parser.positionalArguments().first(), parser.value(seedOption).toUInt(), &error)) {
        std::fprintf(stderr, "zelva-sampledata: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
