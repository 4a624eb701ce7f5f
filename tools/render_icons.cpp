// Renders the program's icon into the sizes the desktop's icon theme looks for:
// render_icons SVG OUTPUT_FOLDER SIZE... writes OUTPUT_FOLDER/SIZExSIZE/apps/lumacet.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exit code 2 means bad arguments (too few, or a size that is not a positive whole number) and 1
// an unreadable SVG or failed write; the first failure stops the run, leaving earlier sizes
// written.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: render_icons SVG OUTPUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    // No display is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after QT_QPA_PLATFORM is set, since the platform is chosen here.
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        // Text that is not a number gives 0, so the check below rejects it.
        const int side = QByteArray(argv[i]).toInt();
        if (side <= 0) {
            std::fprintf(stderr, "render_icons: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised data, so it is cleared before the SVG paints over it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle the SVG is stretched over the whole side x side image.
        renderer.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        const QString file = out.filePath(folder + QStringLiteral("/lumacet.png"));
        // mkpath creates SIZExSIZE/apps and any missing parents.
        if (!out.mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
