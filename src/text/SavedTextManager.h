#pragma once
// The Saved Text Manager: adds, edits and deletes the saved text items.
#include <QDialog>

class QListWidget;
class QPushButton;

class TFSavedTextManager : public QDialog {
    Q_OBJECT
public:
    explicit TFSavedTextManager(QWidget* owner);
    QListWidget* lbSavedText;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Fills the list from the saved text file; throws LumacetError when it cannot be read.
    void FormShow();
    void lbSavedTextClick();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

    // The items in the list's order.
    QStringList items() const;

private:
    // Puts text at its sorted place and makes it the only selected item.
    void insertSelected(const QString& text);
    void selectOnly(int row);
};

// Runs the manager over the saved text file; on OK the list replaces the file.
// Returns the modal result. Throws LumacetError when the file cannot be read
// (nothing is shown) or written (the changes are lost, the file stays as it was).
int ShowSavedTextManager(QWidget* owner);
