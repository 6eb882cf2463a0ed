#pragma once
#include <QDialog>

namespace tarvo::ui {

// "Sobre": program title, version and credits.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

} // namespace tarvo::ui
