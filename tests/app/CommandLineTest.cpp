/*
 * Checks two pieces of start-up logic: how the program's arguments are parsed, and where it looks
 * for its shipped gallery folder. The first test is table-driven. Each case gives the arguments
 * and the expected result. Run cases are checked only for the arguments handed to the window and
 * for producing no text. Exit cases are checked for their exit code and for which stream the text
 * goes to. The second test builds temporary prefix folders in each combination and checks which
 * gallery path is chosen.
 */
#include "app/CommandLine.h"
#include "app/Common.h"
#include "app/InstallPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CommandLine, FileHelpVersionAndUnknownOptions)
{
    using Action = CommandLine::Action;
    // The version line is built from the compiled version numbers, so it stays exact without
    // hard-coding a number, and it ends with a newline.
    const QString version = QStringLiteral("Lumacet %1\n").arg(VersionString(CompiledVersionNumbers()));
    struct Case {
        QStringList arguments;
        Action action;
        int exitCode;
        QStringList window;     // for Run
        QString output;         // exact, when given
        const char* outHas;     // fragment the output must hold
        const char* errHas;     // fragment standard error must hold ("" : must be empty)
    };
    // The usage line is both what help output must start with and what every error report must
    // contain.
    const QString help = QStringLiteral("Usage: Lumacet [options] [FILE]\n");
    const Case cases[] = {
        {{"Lumacet"}, Action::Run, 0, {"Lumacet"}, "", "", ""},
        {{"/opt/bin/Lumacet", "/p/a b.jpg"}, Action::Run, 0, {"/opt/bin/Lumacet", "/p/a b.jpg"}, "", "", ""},
        // Only the first file counts; a refused type is the window's business.
        {{"Lumacet", "a.png", "b.jpg"}, Action::Run, 0, {"Lumacet", "a.png"}, "", "", ""},
        // The toolkit's own options pass through to it and are no document.
        {{"Lumacet", "-platform", "xcb", "-reverse", "a.jpg"}, Action::Run, 0, {"Lumacet", "a.jpg"}, "", "", ""},
        {{"Lumacet", "--style=fusion", "a.jpg"}, Action::Run, 0, {"Lumacet", "a.jpg"}, "", "", ""},
        // A file whose name starts with a dash, after "--".
        {{"Lumacet", "--", "-odd.jpg"}, Action::Run, 0, {"Lumacet", "-odd.jpg"}, "", "", ""},
        {{"Lumacet", "--version"}, Action::Exit, 0, {}, version, "", ""},
        {{"Lumacet", "-v"}, Action::Exit, 0, {}, version, "", ""},
        {{"Lumacet", "a.jpg", "--version"}, Action::Exit, 0, {}, version, "", ""},
        {{"Lumacet", "--help"}, Action::Exit, 0, {}, "", "--version", ""},
        {{"Lumacet", "-h"}, Action::Exit, 0, {}, "", "FILE", ""},
        {{"Lumacet", "--bogus"}, Action::Exit, 2, {}, "", "", "bogus"},
        {{"Lumacet", "-x", "a.jpg"}, Action::Exit, 2, {}, "", "", "Usage: Lumacet"},
        {{"Lumacet", "-platform"}, Action::Exit, 2, {}, "", "", "platform"},
        {{"Lumacet", "--version=3"}, Action::Exit, 2, {}, "", "", "version"},
    };
    for (const Case& c : cases) {
        const QString what = c.arguments.join(u' ');
        SCOPED_TRACE(what.toStdString());
        const CommandLine got = ParseCommandLine(c.arguments);
        EXPECT_EQ(got.action, c.action);
        // A Run result carries no meaningful exit code, so the loop skips the remaining checks
        // with continue once the window arguments and silence are verified.
        if (c.action == Action::Run) {
            EXPECT_EQ(got.windowArguments, c.window);
            EXPECT_TRUE(got.output.isEmpty() && got.errors.isEmpty());
            continue;
        }
        EXPECT_EQ(got.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_TRUE(got.errors.isEmpty()) << got.errors.toStdString();
            // The output is compared exactly only when the case gives it, as for the version. Help
            // cases leave it empty and rely on the fragment checks below.
            if (!c.output.isEmpty()) {
                EXPECT_EQ(got.output, c.output);
            }
        } else {
            // Errors go to standard error only, with the usage line.
            EXPECT_TRUE(got.output.isEmpty());
            EXPECT_TRUE(got.errors.contains(help)) << got.errors.toStdString();
        }
        // A C string starting with the null character is empty, so "" skips this check. For "-h",
        // the output must start with the usage line and also contain "FILE".
        if (*c.outHas) {
            EXPECT_TRUE(got.output.startsWith(help)) << got.output.toStdString();
            EXPECT_TRUE(got.output.contains(QLatin1String(c.outHas))) << got.output.toStdString();
            // The toolkit's options are accepted, not advertised.
            EXPECT_FALSE(got.output.contains(QStringLiteral("platform"))) << got.output.toStdString();
        }
        // The check is containment only. For example, "--version=3" gives exit code 2, and its
        // errors must mention "version" alongside the usage line.
        if (*c.errHas) {
            EXPECT_TRUE(got.errors.contains(QLatin1String(c.errHas))) << got.errors.toStdString();
        }
    }
}

TEST(InstallPaths, GalleryBesideTheProgramThenInstalledThenBeside)
{
    struct Case {
        const char* what;
        bool beside;    // <prefix>/bin/ImageObjects exists
        bool installed; // <prefix>/share/lumacet/ImageObjects exists
        const char* want; // relative to the prefix
    };
    const Case cases[] = {
        {"both: the one beside the program wins", true, true, "bin/ImageObjects"},
        {"only beside", true, false, "bin/ImageObjects"},
        {"only installed", false, true, "share/lumacet/ImageObjects"},
        {"neither: beside, as the program always looked", false, false, "bin/ImageObjects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh temporary prefix for each case is removed when the iteration ends, so no case
        // sees another case's folders.
        QTemporaryDir prefix;
        QDir root(prefix.path());
        // bin always exists because it stands for the executable's folder; only the ImageObjects
        // folders vary between cases.
        ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
        if (c.beside) {
            ASSERT_TRUE(root.mkpath(QStringLiteral("bin/ImageObjects")));
        }
        if (c.installed) {
            ASSERT_TRUE(root.mkpath(QStringLiteral("share/lumacet/ImageObjects")));
        }
        const QString want = root.filePath(QLatin1String(c.want));
        // The executable's folder comes with a trailing separator, or without.
        EXPECT_EQ(ShippedGalleryFolder(AddTrailingBackslash(root.filePath(QStringLiteral("bin")))), want);
        EXPECT_EQ(ShippedGalleryFolder(root.filePath(QStringLiteral("bin"))), want);
    }
    // A file of that name is no gallery.
    QTemporaryDir prefix;
    QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("share/lumacet/ImageObjects")));
    // Opening for writing creates an empty regular file named ImageObjects in bin. The lookup must
    // then prefer the installed folder, because only a directory beside the program counts.
    QFile file(root.filePath(QStringLiteral("bin/ImageObjects")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(ShippedGalleryFolder(root.filePath(QStringLiteral("bin"))), root.filePath(QStringLiteral("share/lumacet/ImageObjects")));
}
