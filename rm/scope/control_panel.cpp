/*
 * Builds the panel's groups of controls and turns their clicks into signals carrying plain values.
 * Each combo box stores a number as item data beside its label, so settings() reads numbers back
 * with currentData() and setSettings() picks items with findData(). The station state buttons
 * share one lambda that reads kind and number at click time.
 */
#include "rm/scope/control_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace rm {
namespace {

// Pairs each value with a label, the number as text, except that the value equal to `none` reads
// "none". For example, Numbered({1, 2, 3}, 3) gives "1", "2" and "none" with data 1, 2 and 3. The
// default of -1 occurs in none of the lists passed here.
QList<std::pair<QString, double>> Numbered(const QList<double>& values, double none = -1) {
    QList<std::pair<QString, double>> items;
    for (double v : values) {
        items.append({v == none ? QObject::tr("none") : QString::number(v), v});
    }
    return items;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("control_panel"));
    auto* column = new QVBoxLayout(this);

    auto* settingsBox = new QGroupBox(tr("Settings"), this);
    auto* form = new QFormLayout(settingsBox);
    // Mode offers only 0, 1, 3 and 4, the same values main accepts for --mode.
    mode_ = combo("mode", Numbered({0, 1, 3, 4}));
    optionA_ = combo("option_a", Numbered({0, 1, 2, 3, 4, 5}, 5));
    optionB_ = combo("option_b", Numbered({1, 2, 3}, 3));
    // Option C is listed by hand so that 0 and 3 carry their meaning in the label; it has no 4,
    // and "none" stores 5, as it does for option A.
    optionC_ = combo("option_c", {{tr("0 (echo editing)"), 0},
                                  {QStringLiteral("1"), 1},
                                  {QStringLiteral("2"), 2},
                                  {tr("3 (targets)"), 3},
                                  {tr("none"), 5}});
    group_ = combo("target_group", Numbered({0, 1, 2, 3, 4, 5}, 0));
    station_ = new QSpinBox(this);
    station_->setObjectName(QStringLiteral("station"));
    station_->setRange(0, 15);
    scale_ = combo("range_scale", Numbered({0, 100, 200, 400, 800}, 0));
    // 22.5 is not a whole number, which is why item data are doubles: settings() keeps range scale
    // and sector width as doubles, while the other boxes are cut to int.
    sector_ = combo("sector_width", Numbered({0, 22.5, 45, 90, 180, 360}, 0));
    form->addRow(tr("Mode"), mode_);
    form->addRow(tr("Option A"), optionA_);
    form->addRow(tr("Option B"), optionB_);
    form->addRow(tr("Option C"), optionC_);
    form->addRow(tr("Target group"), group_);
    form->addRow(tr("Station number"), station_);
    form->addRow(tr("Range scale"), scale_);
    form->addRow(tr("Sector width"), sector_);
    auto* apply = Button(tr("Apply"), "apply", settingsBox);
    form->addRow(apply);
    // The lambda takes a fresh snapshot from settings() at click time, so the signal carries what
    // the boxes show at that moment.
    connect(apply, &QPushButton::clicked, this, [this] { Q_EMIT applyRequested(settings()); });
    column->addWidget(settingsBox);

    auto* mapBox = new QGroupBox(tr("Map"), this);
    auto* mapRow = new QHBoxLayout(mapBox);
    mapRm_ = new QSpinBox(mapBox);
    mapRm_->setObjectName(QStringLiteral("map_rm"));
    mapRm_->setRange(1, 5);
    mapRm_->setPrefix(tr("RM "));
    auto* choose = Button(tr("Choose"), "map_choose", mapBox);
    auto* clear = Button(tr("Clear"), "map_clear", mapBox);
    mapRow->addWidget(mapRm_);
    mapRow->addWidget(choose);
    mapRow->addWidget(clear);
    connect(choose, &QPushButton::clicked, this, [this] { Q_EMIT mapChooseRequested(mapRm()); });
    connect(clear, &QPushButton::clicked, this, &ControlPanel::mapClearRequested);
    column->addWidget(mapBox);

    auto* stationBox = new QGroupBox(tr("Station state"), this);
    auto* stationForm = new QFormLayout(stationBox);
    stationKind_ = combo("station_kind", {{tr("3 (RM)"), 3}, {QStringLiteral("2"), 2},
                                          {QStringLiteral("4"), 4}, {QStringLiteral("6"), 6}});
    stationNumber_ = new QSpinBox(stationBox);
    stationNumber_->setObjectName(QStringLiteral("station_number"));
    stationNumber_->setRange(0, 999999);
    stationNumber_->setValue(1);
    auto* stateRow = new QHBoxLayout;
    auto* active = Button(tr("Active"), "station_active", stationBox);
    auto* inactive = Button(tr("Inactive"), "station_inactive", stationBox);
    stateRow->addWidget(active);
    stateRow->addWidget(inactive);
    stationForm->addRow(tr("Kind"), stationKind_);
    stationForm->addRow(tr("Number"), stationNumber_);
    stationForm->addRow(stateRow);
    // Both buttons share this lambda, which reads kind and number when clicked and differs only in
    // state: 1 for Active, 0 for Inactive. The kind is the combo's double data cast to int.
    const auto station = [this](int state) {
        Q_EMIT stationStateRequested(int(value(stationKind_)), stationNumber_->value(), state);
    };
    connect(active, &QPushButton::clicked, this, [station] { station(1); });
    connect(inactive, &QPushButton::clicked, this, [station] { station(0); });
    column->addWidget(stationBox);

    auto* keepGoing = Button(tr("Keep going"), "keep_going", this);
    keepGoing->setToolTip(tr("Send \"Oh, keep going!\""));
    connect(keepGoing, &QPushButton::clicked, this, &ControlPanel::keepGoingRequested);
    column->addWidget(keepGoing);
    column->addStretch();
}

QComboBox* ControlPanel::combo(const char* name, const QList<std::pair<QString, double>>& items) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    for (const auto& [text, v] : items) box->addItem(text, v);
    return box;
}

double ControlPanel::value(const QComboBox* box) {
    return box->currentData().toDouble();
}

// findData compares the stored double with `v`. With a mode of 2, which no item holds, the index
// is -1 and the box keeps its current choice.
void ControlPanel::select(QComboBox* box, double v) {
    const int index = box->findData(v);
    if (index >= 0) box->setCurrentIndex(index);
}

kr::SettingsFields ControlPanel::settings() const {
    kr::SettingsFields s;
    s.mode = int(value(mode_));
    s.optionA = int(value(optionA_));
    s.optionB = int(value(optionB_));
    s.optionC = int(value(optionC_));
    s.targetGroup = int(value(group_));
    s.station = station_->value();
    s.rangeScale = value(scale_);
    s.sectorWidth = value(sector_);
    return s;
}

void ControlPanel::setSettings(const kr::SettingsFields& s) {
    select(mode_, s.mode);
    select(optionA_, s.optionA);
    select(optionB_, s.optionB);
    select(optionC_, s.optionC);
    select(group_, s.targetGroup);
    // The station spin box clamps to 0-15, so a larger station number shows as 15.
    station_->setValue(s.station);
    select(scale_, s.rangeScale);
    select(sector_, s.sectorWidth);
}

int ControlPanel::mapRm() const {
    return mapRm_->value();
}

void ControlPanel::setMapRm(int rm) {
    mapRm_->setValue(rm);
}

}  // namespace rm
