// CAboutDlg: the "About KR" box with the program icon, name and version. Main thread only.
#pragma once

#include <QDialog>

namespace kr {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kr
