#include "text/NewTextObject.h"

#include "app/Common.h"
#include "platform/LumacetError.h"
#include "platform/MessageBox.h"
#include "text/SavedTextManager.h"
#include "text/SavedTextStore.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <new>

namespace {
NewTextDialogScript& script()
{
    static NewTextDialogScript s;
    return s;
}
} // namespace

void SetNewTextDialogScript(NewTextDialogScript s) { script() = std::move(s); }

TFNewTextObject::TFNewTextObject(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FNewTextObject"));
    setWindowTitle(QStringLiteral("New Text Object"));
    auto* v = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Text:"), this);
    cmbText = new QComboBox(this);
    cmbText->setObjectName(QStringLiteral("cmbText"));
    cmbText->setEditable(true);
    cmbText->setInsertPolicy(QComboBox::NoInsert);
    // The object gets the text exactly as typed: no completion in the field, which
    // would fill in a saved item and, ignoring letter case, take that item's text
    // when editing ends. Picking from the list stays.
    cmbText->setCompleter(nullptr);
    // Saved items have no length limit; a line edit cuts its text at 32,767 characters.
    cmbText->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    cmbText->setMinimumWidth(320);
    cmbText->setMaxVisibleItems(16);
    label->setBuddy(cmbText);
    cbSaveText = new QCheckBox(QStringLiteral("Save text to use again later"), this);
    cbSaveText->setObjectName(QStringLiteral("cbSaveText"));
    btnManageText = new QPushButton(QStringLiteral("Manage saved text..."), this);
    btnManageText->setObjectName(QStringLiteral("btnManageText"));
    btnManageText->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    v->addWidget(label);
    v->addWidget(cmbText);
    auto* options = new QHBoxLayout;
    options->addWidget(cbSaveText);
    options->addStretch(1);
    options->addWidget(btnManageText);
    v->addLayout(options);
    v->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btnManageText, &QPushButton::clicked, this, &TFNewTextObject::btnManageTextClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

void TFNewTextObject::FormShow()
{
    QStringList list = ReadSavedTextItems(SavedTextItemsPath());
    SortTextItems(list);
    const QString typed = cmbText->currentText();
    cmbText->clear();
    cmbText->addItems(list);
    // Filling the list must not replace what the user typed with its first item.
    cmbText->setCurrentIndex(-1);
    cmbText->setEditText(typed);
}

void TFNewTextObject::btnManageTextClick()
{
    // Errors cannot leave a handler that runs inside this dialog's event loop:
    // they are shown here and the dialog goes on with the list it has.
    try {
        if (ShowSavedTextManager(parentWidget()) == QDialog::Accepted)
            FormShow();
    } catch (const LumacetError& e) {
        msg::show(msg::Type::Error, e.message(), msg::Ok);
    } catch (const std::bad_alloc&) {
        msg::show(msg::Type::Error, QStringLiteral("Out of memory."), msg::Ok);
    }
}

QStringList TFNewTextObject::items() const
{
    QStringList out;
    for (int i = 0; i < cmbText->count(); ++i)
        out << cmbText->itemText(i);
    return out;
}

int ShowNewTextDialog(QWidget* owner, QString& text, bool& saveText)
{
    if (script())
        return script()(text, saveText);
    TFNewTextObject dialog(owner);
    dialog.cmbText->setEditText(text);
    dialog.cbSaveText->setChecked(saveText);
    dialog.FormShow();
    const int result = dialog.exec();
    if (result != QDialog::Accepted)
        return result;
    text = dialog.cmbText->currentText();
    saveText = dialog.cbSaveText->isChecked();
    QStringList list = dialog.items();
    if (saveText && !TrimBlanks(text).isEmpty() && IndexOfTextItem(list, text) < 0) {
        list.insert(SortedTextItemPosition(list, text), text);
        WriteSavedTextItems(SavedTextItemsPath(), list);
    }
    return result;
}
