#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The About box: icon, title, version, the maker's contacts and rights notice.
class TFAbout_Lumacet : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout_Lumacet(QWidget* owner);

    QLabel* lblVersion = nullptr;
    QPushButton* btnOK = nullptr;
};

// Help > About: shows the box modally over the owner with the running version.
void ShowAboutBox(QWidget* owner);
