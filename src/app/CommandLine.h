#pragma once
// The command line: Lumacet [FILE], --help, --version. Read before any window
// system is touched, so --help and --version work without a display.
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, Exit };
    Action action = Action::Run;
    int exitCode = 0;   // for Exit
    QString output;     // for standard output (help, version)
    QString errors;     // for standard error (unknown option and usage)
    // For Run: the program name, then the file to edit when one was given; the main
    // window takes its first argument as the document, as it always has.
    QStringList windowArguments;
};

// arguments: as the program received them, the program's path first. Options of
// the toolkit itself (-platform, -style, ...) are let through for the application
// object to take.
CommandLine ParseCommandLine(const QStringList& arguments);
