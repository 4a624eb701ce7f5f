/*
 * Builds the About dialog in code: a header row with the program icon, bold title and version
 * label, then two selectable blocks with the maker's postal and contact details, then the rights
 * notice beside the OK button, with sunken lines between the three rows. The version label and the
 * button are the only widgets kept as members. ShowAboutBox creates the dialog, replaces the
 * placeholder version text and runs the dialog modally.
 */
#include "support/About_Lumacet.h"

#include "app/Common.h"
#include "support/AppIcon.h"
#include "support/SupportMail.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Sets the object name and returns the same pointer, so creating, naming and storing a widget fit
// in one expression.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A sunken horizontal line owned by parent, used to divide the dialog's rows.
QFrame* separator(QWidget* parent, const char* name)
{
    auto* line = named(new QFrame(parent), name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TFAbout_Lumacet::TFAbout_Lumacet(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FAbout_Lumacet"));
    setWindowTitle(QStringLiteral("About Tamsel Lumacet"));
    // With the size fixed, the layout below only arranges the widgets inside 498 by 239 pixels,
    // and the user cannot resize the box.
    setFixedSize(498, 239);
    // The window colour is the one behind text fields, lighter than the dialog face.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto* image = named(new QLabel(this), "Image1");
    // LumacetIcon renders a 32-pixel image among its sizes, so this pixmap needs no scaling; when
    // the vector source is invalid the icon is empty and the label stays blank.
    image->setPixmap(LumacetIcon().pixmap(32, 32));
    image->setFixedSize(32, 32);
    auto* title = named(new QLabel(QStringLiteral("Tamsel Lumacet"), this), "lblTitle");
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    lblVersion = named(new QLabel(QStringLiteral("Version x.x.x"), this), "lblVersion");

    auto* address = named(new QLabel(QStringLiteral("Tamsel Software\n"
                                                    "1 Example Road\n"
                                                    "Exampleton EX1 2AB"),
                                     this),
                          "lblAddress");
    auto* contacts = named(new QLabel(QStringLiteral("Telephone: +1 555 0100\n"
                                                     "E-mail: %1\n"
                                                     "Web: www.tamsel.example")
                                          .arg(SupportMailbox),
                                      this),
                           "lblContacts");
    // Both blocks are pinned to the top-left and can be selected with the mouse, so the details
    // can be copied but not edited.
    for (QLabel* block : {address, contacts}) {
        block->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        block->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* rights = named(new QLabel(QStringLiteral("Copyright \u00A9 Tamsel Software. All rights reserved.\n"
                                                   "Lumacet is a trademark of Tamsel Software."),
                                    this),
                         "lblRights");
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    // Enter presses OK as the default button; Esc closes the box through reject.
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(title);
    heading->addWidget(lblVersion);
    auto* top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(heading, 1);

    auto* blocks = new QHBoxLayout;
    // With equal stretch, the row's width is split evenly between the two blocks.
    blocks->addWidget(address, 1);
    blocks->addWidget(contacts, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(rights, 1, Qt::AlignBottom);
    bottom->addWidget(btnOK, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(top);
    layout->addWidget(separator(this, "Bevel1"));
    // Only this row stretches, so spare height goes between the two lines while the header and
    // footer keep their natural height.
    layout->addLayout(blocks, 1);
    layout->addWidget(separator(this, "Bevel2"));
    layout->addLayout(bottom);
}

void ShowAboutBox(QWidget* owner)
{
    // Freed when it closes, whatever the outcome; Qt centres a dialog on its owner.
    const auto about = std::make_unique<TFAbout_Lumacet>(owner);
    // The real version replaces the placeholder after construction and before exec.
    about->lblVersion->setText(QStringLiteral("Version ") + AppVersion);
    about->exec();
}
