// CServerDlg: KR's main dialog. The operator makes point and line codograms for an RM, sends
// a map file and lists the connected RMs in the "LOG:" list; the server's own events
// (listening, connections, registrations, file warnings, errors) have a list of their own.
// Buttons append to the outgoing queue under its mutex; the next session tick sends what
// they queued. Main thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <map>

#include "kr/app/operator_codograms.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace kr {

class MessageSink;
struct ServerState;

class CServerDlg : public QDialog {
    Q_OBJECT
public:
    // The values behind the controls.
    struct Values {
        int rm = 2;
        double angle = 0;
        double len = 50.0;
        double rotation = 0;
        bool large = false;
        QString mapFile = QStringLiteral("map.dat");
        double startAx = 0;
        double startDy = 0;
        double lineAngle = 0;
        double lineLen = 0;
        int lineType = 0;
        bool lighting = false;
    };

    CServerDlg(ServerState& state, MessageSink& messages, QWidget* parent = nullptr);

    // Appends a line to the "LOG:" list, which holds the answers to "Active RMs" and "Rm with
    // MAP" (the oldest lines go once it holds kMaxLogLines).
    void AddLog(const QString& line);
    // Appends a line to the server events list (same cap).
    void AddEvent(const QString& line);
    const Values& values() const { return values_; }

    static constexpr int kMaxLogLines = 5000;

    // Button handlers.
    void OnGenerate();
    void OnSendMap();
    void OnGenerateLine();
    void OnActiveRms();
    void OnRmWithMap();
    void OnAbout();

private:
    // Controls to values (checking ranges; a field that fails keeps its value and the first
    // failure is shown) or values to controls. Returns false when a check failed.
    bool UpdateData(bool saveAndValidate = true);
    void Enqueue(std::vector<Codogram> records);

    QGroupBox* BuildGeneral();
    QGroupBox* BuildPoint();
    QGroupBox* BuildMap();
    QGroupBox* BuildLine();
    QGroupBox* BuildLogging();
    // Opens with roomy log lists, but no taller than the screen the dialog opens on.
    void FitScreen();
    QLineEdit* NumberEdit(const char* name);

    ServerState& state_;
    MessageSink& messages_;
    Values values_;
    std::map<QString, QLineEdit*> numberEdits_;
    QCheckBox* large_;
    QCheckBox* lighting_;
    QLineEdit* mapFile_;
    QRadioButton* polar_;
    QRadioButton* decart_;
    QListWidget* log_;
    QListWidget* events_;
};

}  // namespace kr
