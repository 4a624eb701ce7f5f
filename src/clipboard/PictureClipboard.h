#pragma once
// Edit > Copy Picture and Edit > Paste as Picture Object: the picture as a save
// would write it goes out to the clipboard without anything in the editor
// changing, and a picture from the clipboard comes in as a picture object, as
// the gallery places one. The shortcuts reach the picture only when no text
// field has the focus: a text field takes its own cut, copy and paste first.
#include <QObject>

#include <functional>

class QAction;
class QMenu;

class PictureClipboard : public QObject {
    Q_OBJECT
public:
    struct Needs {
        std::function<bool()> pictureOpen;             // a picture is open to annotate
        std::function<QImage()> composedPicture;       // the picture with every object drawn in; nothing changes
        std::function<void(const QImage&)> placePicture; // a new picture object of it, in sight, undoable
        std::function<QSize()> pictureSize;            // of the edited picture, to reduce larger ones to
    };
    PictureClipboard(Needs needs, QObject* parent);

    // Adds the two commands to the Edit menu, after what it holds.
    void Install(QMenu* edit);
    // Each command enabled only when it can act.
    void UpdateCommands();

    void mnuCopyPictureClick();
    void mnuPastePictureClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Needs m_needs;
    QAction* mnuCopyPicture = nullptr;
    QAction* mnuPastePicture = nullptr;
};
