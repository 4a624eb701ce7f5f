/*
 * Turns the program's arguments into one action: exit with help, version or a usage error, or run
 * the window with the program entry and at most one file. The toolkit's own options are added as
 * hidden options, so the parser accepts them instead of failing, and their values are left for the
 * application object.
 */
#include "app/CommandLine.h"

#include "app/Common.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
const QString ProgramName = QStringLiteral("Lumacet");

// Options the toolkit reads itself; they are accepted and left to it.
struct ToolkitOption {
    const char* name;
    bool takesValue;
};
// An entry with takesValue consumes the next argument, so in "-platform xcb photo.jpg" the xcb is
// not taken as FILE.
constexpr ToolkitOption ToolkitOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},    {"qwindowtitle", true}, {"display", true},
    {"geometry", true},    {"style", true},              {"stylesheet", true},   {"session", true},
    {"reverse", false},    {"widgetcount", false},       {"nograb", false},      {"dograb", false},
    {"sync", false},
};

QString UsageLine() { return QStringLiteral("Usage: %1 [options] [FILE]\n").arg(ProgramName); }
} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-platform xcb" is one option, as the toolkit reads it, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Image editor of Tamsel Lumacet: annotates a JPEG photograph and saves it in place."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's name and version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const ToolkitOption& t : ToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(t.name));
        if (t.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The JPEG picture to edit; every save rewrites it."),
                                 QStringLiteral("[FILE]"));

    CommandLine result;
    QStringList toParse = arguments;
    // The parser treats the first entry as the program, and toParse.first() is read below, so an
    // empty list gets the program name.
    if (toParse.isEmpty())
        toParse << ProgramName;
    if (!parser.parse(toParse)) {
        result.action = CommandLine::Action::Exit;
        // Exit code 2 for input the parser rejects, such as an unknown --foo or -style without a
        // value.
        result.exitCode = 2;
        result.errors = QStringLiteral("%1: %2\n").arg(ProgramName, parser.errorText()) + UsageLine()
            + QStringLiteral("Try '%1 --help' for more information.\n").arg(ProgramName);
        return result;
    }
    // Help is checked before version, so "-h -v" prints only the help.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Exit;
        // The toolkit names the program after argv[0]; the help names it as users call it.
        QString text = parser.helpText();
        // Without a newline indexOf gives -1 and mid(0) keeps the whole text.
        const qsizetype firstLineEnd = text.indexOf(u'\n');
        result.output = UsageLine() + text.mid(firstLineEnd + 1);
        return result;
    }
    if (parser.isSet(version)) {
        GetVersionStrings();
        result.action = CommandLine::Action::Exit;
        result.output = QStringLiteral("%1 %2\n").arg(ProgramName, AppVersion);
        return result;
    }
    // Extra files are dropped: "Lumacet a.jpg b.jpg" gives [Lumacet, a.jpg].
    result.windowArguments << toParse.first();
    // Only the first file counts; further ones are ignored, as they always were.
    if (!parser.positionalArguments().isEmpty())
        result.windowArguments << parser.positionalArguments().first();
    return result;
}
