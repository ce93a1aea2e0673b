// rm-scope's side panel: the RM settings (mode, options A, B, C, target group, station
// number, range scale, sector width) that "Apply" sends, the map RM, a station's state and
// "keep going". It holds values only; the window builds and sends the codograms. Every
// control has an objectName for tests. Main thread only.
#pragma once

#include <QWidget>

#include "wire/rm_codograms.h"

class QComboBox;
class QSpinBox;

namespace rm {

class ControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(QWidget* parent = nullptr);

    kr::SettingsFields settings() const;
    void setSettings(const kr::SettingsFields& s);
    int mapRm() const;
    void setMapRm(int rm);

Q_SIGNALS:
    void applyRequested(const kr::SettingsFields& settings);
    void mapChooseRequested(int rm);
    void mapClearRequested();
    // kind 2, 3, 4 or 6; state 1 active, 0 inactive
    void stationStateRequested(int kind, int number, int state);
    void keepGoingRequested();

private:
    QComboBox* combo(const char* name, const QList<std::pair<QString, double>>& items);
    static double value(const QComboBox* box);
    static void select(QComboBox* box, double value);

    QComboBox* mode_;
    QComboBox* optionA_;
    QComboBox* optionB_;
    QComboBox* optionC_;
    QComboBox* group_;
    QSpinBox* station_;
    QComboBox* scale_;
    QComboBox* sector_;
    QSpinBox* mapRm_;
    QComboBox* stationKind_;
    QSpinBox* stationNumber_;
};

}  // namespace rm
