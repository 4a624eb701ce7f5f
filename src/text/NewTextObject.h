#pragma once
// The New Text Object dialog: asks for the text of a new text object and offers
// the saved text items for reuse.
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

class TFNewTextObject : public QDialog {
    Q_OBJECT
public:
    explicit TFNewTextObject(QWidget* owner);
    QComboBox* cmbText;
    QCheckBox* cbSaveText;
    QPushButton* btnManageText;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Fills the list of cmbText from the saved text file, keeping what is typed;
    // throws LumacetError when the file cannot be read.
    void FormShow();
    // Runs the Saved Text Manager and, on its OK, shows the new list. A list that
    // cannot be read or written is reported here and this dialog stays open.
    void btnManageTextClick();

    // The saved items in the list's order.
    QStringList items() const;
};

// Runs the dialog modally with text and the save option as they come in; on OK
// both take the dialog's values (the text as typed, not trimmed) and a new
// non-blank text is added to the saved list when the option is on. Returns the
// modal result. Throws LumacetError when the saved list cannot be read (nothing
// is shown) or written (text and option are already taken).
int ShowNewTextDialog(QWidget* owner, QString& text, bool& saveText);

// Tests answer the dialog with a script: it gets the text and save option and
// returns the modal result.
using NewTextDialogScript = std::function<int(QString& text, bool& saveText)>;
void SetNewTextDialogScript(NewTextDialogScript script);
