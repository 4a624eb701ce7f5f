#include "clipboard/PictureClipboard.h"

#include "app/Guarded.h"
#include "clipboard/ClipboardPictures.h"
#include "platform/BusyCursor.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool IsTextField(const QObject* o)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(o))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QTextEdit*>(o)
        || qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

} // namespace

// Adds Copy Picture and Paste as Picture Object to the Edit menu and runs them through the Needs
// callbacks given at construction. Copy puts the composed picture, as a save would encode it, on
// the clipboard. Paste reads the clipboard's picture, reduced to fit within the open picture's
// size, and hands it to placePicture. An application-wide event filter lets text fields keep the
// two shortcuts, and UpdateCommands re-enables the commands whenever the clipboard changes or the
// menu opens. Both the filter and UpdateCommands return early until Install has made the actions.
PictureClipboard::PictureClipboard(Needs needs, QObject* parent) : QObject(parent), m_needs(std::move(needs))
{
    qApp->installEventFilter(this);
}

bool PictureClipboard::eventFilter(QObject* watched, QEvent* event)
{
    // A text field keeps these keys: it pastes text, and the picture is not copied from it.
    if (event->type() != QEvent::ShortcutOverride || !mnuCopyPicture || !IsTextField(watched))
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    // mnuPastePicture is not checked for null, as Install sets it together with mnuCopyPicture.
    if (pressed != mnuCopyPicture->shortcut() && pressed != mnuPastePicture->shortcut())
        return false;
    // Accepting the shortcut override lets the focused text field receive the key as an ordinary
    // key press, so the window shortcut does not fire.
    event->accept();
    return true;
}

void PictureClipboard::Install(QMenu* edit)
{
    QWidget* window = edit->parentWidget() ? edit->parentWidget()->window() : nullptr;
    const auto add = [&](const char* name, const QString& caption, const QKeySequence& key) {
        // The actions are owned by the menu's window when there is one, otherwise by this object.
        auto* a = new QAction(caption, window ? static_cast<QObject*>(window) : this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        edit->addAction(a);
        return a;
    };
    edit->addSeparator();
    mnuCopyPicture = add("mnuCopyPicture", QStringLiteral("Copy Picture"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    mnuPastePicture = add("mnuPastePicture", QStringLiteral("Paste as Picture Object"), QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(mnuCopyPicture, &QAction::triggered, this, [this] { guarded([&] { mnuCopyPictureClick(); }); });
    connect(mnuPastePicture, &QAction::triggered, this, [this] { guarded([&] { mnuPastePictureClick(); }); });
    // The Paste command follows the clipboard: it is re-evaluated as soon as its contents change,
    // not only when the menu opens.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &PictureClipboard::UpdateCommands);
    connect(edit, &QMenu::aboutToShow, this, &PictureClipboard::UpdateCommands);
    UpdateCommands();
}

void PictureClipboard::UpdateCommands()
{
    if (!mnuCopyPicture)
        return;
    const bool open = m_needs.pictureOpen();
    mnuCopyPicture->setEnabled(open);
    // Paste needs both an open picture and a clipboard that offers one; Copy needs only the open
    // picture.
    mnuPastePicture->setEnabled(open && OffersPicture(QApplication::clipboard()->mimeData()));
}

void PictureClipboard::mnuCopyPictureClick()
{
    if (!m_needs.pictureOpen())
        return;
    QImage picture;
    {
        BusyCursor busy;
        // The busy cursor covers only encoding and decoding, and is gone before the clipboard is
        // set.
        picture = PictureAsSaved(m_needs.composedPicture());
    }
    // A null result leaves the clipboard's contents as they were.
    if (!picture.isNull())
        QApplication::clipboard()->setImage(picture);
}

void PictureClipboard::mnuPastePictureClick()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!m_needs.pictureOpen() || !OffersPicture(data))
        return;
    QImage picture;
    {
        // A picture that cannot be read goes up to the command's guard, which says so.
        BusyCursor busy;
        // The open picture's size is the bound, so the pasted picture is reduced to fit within it.
        picture = PictureOffered(*data, m_needs.pictureSize());
    }
    // A clipboard that offers no readable pixels yields a null picture, and nothing is placed.
    if (!picture.isNull())
        m_needs.placePicture(picture);
}
