#include "app/CommandLine.h"
#include "app/HighDpi.h"
#include "app/Lumacet_Main.h"
#include "app/StartupDisplay.h"
#include "support/AppIcon.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    // --help and --version are answered before the window system is touched: they
    // work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);
    if (commandLine.action == CommandLine::Action::Exit) {
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.errors.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }

    // A save that hits a file size limit must fail with an error, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    HoldStartupMessages();
    QApplication app(argc, argv);
    ReleaseStartupMessages();
    QApplication::setApplicationName(QStringLiteral("Tamsel Lumacet"));
    QApplication::setWindowIcon(LumacetIcon());
    UseScaleIndependentTextHinting();
    // Ties the window to its desktop entry, so docks and task bars show its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("lumacet"));
    TfrmLumacet_Main frmLumacet_Main(commandLine.windowArguments);
    frmLumacet_Main.show();
    return app.exec();
}
