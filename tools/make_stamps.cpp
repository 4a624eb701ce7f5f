// Draws the gallery's starter stamps (tick, cross, question mark, numbered marker,
// warning sign) as PNG files into the folder given. Each stamp lies on pure white,
// which picture objects leave out, and is drawn without antialiasing so that no
// near-white fringe survives around it; marks inside a badge are a white of 250,
// so they stay. No fonts are used: the stamps look the same on every build machine.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

constexpr int Side = 100;
const QColor MarkWhite(250, 250, 250);

QPen stroke(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void tick(QPainter& p)
{
    p.setPen(stroke(QColor(20, 150, 60), 16));
    QPainterPath path;
    path.moveTo(18, 52);
    path.lineTo(40, 76);
    path.lineTo(82, 24);
    p.drawPath(path);
}

void cross(QPainter& p)
{
    p.setPen(stroke(QColor(210, 30, 30), 16));
    p.drawLine(QPointF(22, 22), QPointF(78, 78));
    p.drawLine(QPointF(78, 22), QPointF(22, 78));
}

void badge(QPainter& p, const QColor& colour)
{
    p.setPen(stroke(colour.darker(140), 4));
    p.setBrush(colour);
    p.drawEllipse(QPointF(50, 50), 44, 44);
    p.setBrush(Qt::NoBrush);
}

void question(QPainter& p)
{
    badge(p, QColor(40, 100, 200));
    p.setPen(stroke(MarkWhite, 11));
    QPainterPath path;
    path.moveTo(34, 38);
    path.cubicTo(34, 16, 66, 16, 66, 36);
    path.cubicTo(66, 50, 50, 50, 50, 62);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(MarkWhite);
    p.drawEllipse(QPointF(50, 78), 7, 7);
}

void numberOne(QPainter& p)
{
    badge(p, QColor(230, 110, 20));
    p.setPen(stroke(MarkWhite, 10));
    QPainterPath path;
    path.moveTo(38, 34);
    path.lineTo(54, 22);
    path.lineTo(54, 76);
    p.drawPath(path);
    p.drawLine(QPointF(38, 76), QPointF(68, 76));
}

void warning(QPainter& p)
{
    p.setPen(stroke(QColor(30, 30, 30), 6));
    p.setBrush(QColor(250, 200, 20));
    p.drawPolygon(QPolygonF({QPointF(50, 8), QPointF(94, 88), QPointF(6, 88)}));
    p.setPen(stroke(QColor(30, 30, 30), 10));
    p.drawLine(QPointF(50, 36), QPointF(50, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QPointF(50, 75), 6, 6);
}

bool write(const QDir& folder, const char* name, const std::function<void(QPainter&)>& draw)
{
    QImage stamp(Side, Side, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    {
        QPainter p(&stamp);
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p);
    }
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!stamp.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumacet_stamps FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make the folder %s\n", argv[1]);
        return 1;
    }
    bool ok = write(folder, "Tick.png", tick);
    ok = write(folder, "Cross.png", cross) && ok;
    ok = write(folder, "Question.png", question) && ok;
    ok = write(folder, "Number1.png", numberOne) && ok;
    ok = write(folder, "Warning.png", warning) && ok;
    return ok ? 0 : 1;
}
