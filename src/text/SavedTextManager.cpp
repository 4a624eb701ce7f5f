/*
 * The Saved Text Manager lets the user add, edit and delete the saved text items, and changes the
 * file only when the dialog closes with OK. FormShow must run before exec: it reads the file,
 * sorts the items and sets the buttons. Add and edit both refuse a text equal to an item without
 * regard to letter case, and both put new text at its sorted place through insertSelected. After
 * every change lbSavedTextClick sets Edit and Delete from the selection.
 */
#include "text/SavedTextManager.h"

#include "platform/MessageBox.h"
#include "text/SavedTextStore.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include <memory>

TFSavedTextManager::TFSavedTextManager(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FSavedTextManager"));
    setWindowTitle(QStringLiteral("Saved Text Manager"));
    lbSavedText = new QListWidget(this);
    lbSavedText->setObjectName(QStringLiteral("lbSavedText"));
    // Several items may be selected for Delete, while Edit wants exactly one.
    lbSavedText->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbSavedText->setMinimumSize(320, 240);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("Add..."));
    btnEdit = button("btnEdit", QStringLiteral("Edit..."));
    btnDelete = button("btnDelete", QStringLiteral("Delete..."));
    btnOK = button("btnOK", QStringLiteral("OK"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnEdit->setEnabled(false);
    btnDelete->setEnabled(false);

    auto* side = new QVBoxLayout;
    side->addWidget(btnAdd);
    side->addWidget(btnEdit);
    side->addWidget(btnDelete);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(lbSavedText, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(bottom);
    // The size is taken after the layouts are complete, so the hint covers every widget.
    setFixedSize(sizeHint());

    // Keys move the selection too, so the buttons follow every change of it.
    connect(lbSavedText, &QListWidget::itemSelectionChanged, this, &TFSavedTextManager::lbSavedTextClick);
    connect(lbSavedText, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // NoUpdate makes the double-clicked row current without touching the selection, and
        // btnEditClick edits the current row.
        lbSavedText->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        btnEditClick();
    });
    connect(btnAdd, &QPushButton::clicked, this, &TFSavedTextManager::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFSavedTextManager::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFSavedTextManager::btnDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFSavedTextManager::FormShow()
{
    QStringList list = ReadSavedTextItems(SavedTextItemsPath());
    // The list must stay sorted by TextItemLess for the position search in insertSelected; every
    // insertion goes through that search, so the order holds.
    SortTextItems(list);
    lbSavedText->clear();
    lbSavedText->addItems(list);
    lbSavedTextClick();
}

QStringList TFSavedTextManager::items() const
{
    QStringList out;
    for (int i = 0; i < lbSavedText->count(); ++i)
        out << lbSavedText->item(i)->text();
    return out;
}

void TFSavedTextManager::lbSavedTextClick()
{
    // For example, two selected items leave Edit off and Delete on; none turns both off.
    const auto selected = lbSavedText->selectedItems().size();
    btnEdit->setEnabled(selected == 1);
    btnDelete->setEnabled(selected >= 1);
}

void TFSavedTextManager::selectOnly(int row)
{
    lbSavedText->clearSelection();
    // Clearing first drops a multi-row selection, so only row stays selected and current.
    lbSavedText->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    lbSavedText->scrollToItem(lbSavedText->item(row));
}

void TFSavedTextManager::insertSelected(const QString& text)
{
    // upper_bound puts text after every item that sorts equal to it, so among equals the newest
    // comes last.
    const auto row = int(SortedTextItemPosition(items(), text));
    lbSavedText->insertItem(row, text);
    selectOnly(row);
}

void TFSavedTextManager::btnAddClick()
{
    QString text;
    // A cancelled or empty answer changes nothing; a text already in the list selects that item
    // instead of adding it again.
    if (msg::input(QStringLiteral("New Text Item"), QStringLiteral("Text:"), text) && !text.isEmpty()) {
        const auto existing = IndexOfTextItem(items(), text);
        if (existing < 0)
            insertSelected(text);
        else
            selectOnly(int(existing));
    }
    lbSavedTextClick();
}

void TFSavedTextManager::btnEditClick()
{
    const int row = lbSavedText->currentRow();
    if (row < 0)
        return;
    QString text = lbSavedText->item(row)->text();
    // The item itself counts as equal, so confirming it unchanged, or changed in
    // letter case only, is refused as well.
    if (msg::input(QStringLiteral("Edit Text Item"), QStringLiteral("Text:"), text) && !text.isEmpty()) {
        if (IndexOfTextItem(items(), text) >= 0) {
            msg::show(msg::Type::Error,
                      QStringLiteral("The text item cannot be changed because the new text is already an item in the list."),
                      msg::Ok);
        } else {
            lbSavedText->clearSelection();
            // takeItem only removes the row; the unique_ptr deletes the item at the end of the
            // block, after the position of the new text has been found in the list without it.
            std::unique_ptr<QListWidgetItem> old(lbSavedText->takeItem(row));
            insertSelected(text);
        }
    }
    lbSavedTextClick();
}

void TFSavedTextManager::btnDeleteClick()
{
    if (lbSavedText->selectedItems().isEmpty())
        return;
    if (msg::show(msg::Type::Confirmation, QStringLiteral("Delete selected text items?"), msg::Yes | msg::No) == msg::Yes)
        qDeleteAll(lbSavedText->selectedItems());
    lbSavedTextClick();
}

int ShowSavedTextManager(QWidget* owner)
{
    TFSavedTextManager dialog(owner);
    dialog.FormShow();
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        WriteSavedTextItems(SavedTextItemsPath(), dialog.items());
    return result;
}
