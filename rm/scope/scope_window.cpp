#include "rm/scope/scope_window.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include "rm/scope/control_panel.h"
#include "rm/scope/replay_bar.h"
#include "rm/scope/scope_view.h"
#include "wire/fields.h"

namespace rm {
namespace {

constexpr int kAgeingMs = 250;
constexpr qint64 kSilenceMs = 2000;
constexpr double kMaxDistance = 8191 * kr::kDistanceStep;  // 1638.2, the polar field's end
const double kRanges[] = {100, 200, 400, 800, kMaxDistance};

QLabel* StatusLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QString Duration(qint64 seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

ScopeWindow::ScopeWindow(const ScopeOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options), applied_(options.settings), scene_(options.rm) {
    setObjectName(QStringLiteral("rm_scope"));
    setWindowTitle(tr("rm-scope: RM %1 at %2").arg(options.rm).arg(KrAddressText(options.host, options.port)));
    clock_.start();

    view_ = new ScopeView(scene_, [this] { return now(); }, this);
    view_->setRange(options.range);
    setCentralWidget(view_);
    panel_ = new ControlPanel(this);
    panel_->setSettings(options.settings);
    panel_->setMapRm(options.rm);
    auto* dock = new QDockWidget(tr("RM %1").arg(options.rm), this);
    dock->setObjectName(QStringLiteral("panel_dock"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // On a small or high-DPI screen the panel scrolls rather than making the window taller.
    auto* scroll = new QScrollArea(dock);
    scroll->setWidget(panel_);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(panel_->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    dock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    buildToolBar();
    buildStatusBar();

    connect(&link_, &RmLink::helloSent, this, &ScopeWindow::onHelloSent);
    connect(&link_, &RmLink::registered, this, &ScopeWindow::onRegistered);
    connect(&link_, &RmLink::payloadReceived, this, &ScopeWindow::onPayload);
    connect(&link_, &RmLink::lost, this, &ScopeWindow::onLost);
    connect(&link_, &RmLink::statusChanged, this, [this](const QString& text) {
        connectionText_ = text;
        updateStatus();
    });
    ageing_.setInterval(kAgeingMs);
    connect(&ageing_, &QTimer::timeout, this, [this] { onSceneChanged(scene_.age(now())); });
    ageing_.start();
    silence_.setInterval(1000);
    connect(&silence_, &QTimer::timeout, this, &ScopeWindow::updateStatus);
    silence_.start();

    connect(panel_, &ControlPanel::applyRequested, this, &ScopeWindow::applySettings);
    connect(panel_, &ControlPanel::mapChooseRequested, this, [this](int rm) {
        kr::CommandArgs args;
        args.rm = rm;
        sendCommand(QStringLiteral("map-choose"), args);
    });
    connect(panel_, &ControlPanel::mapClearRequested, this,
            [this] { sendCommand(QStringLiteral("map-clear"), {}); });
    connect(panel_, &ControlPanel::stationStateRequested, this, [this](int kind, int n, int state) {
        kr::CommandArgs args;
        args.stationKind = kind;
        args.number = n;
        args.state = state;
        sendCommand(QStringLiteral("station-state"), args);
    });
    connect(panel_, &ControlPanel::keepGoingRequested, this, [this] {
        if (connection().sendKeepGoing()) say(tr("sent \"Oh, keep going!\""));
    });

    connect(view_, &ScopeView::zoneStarted, this,
            [this](const Position& p) { sendCommand(QStringLiteral("zone-start"), at(p)); });
    connect(view_, &ScopeView::zoneEnded, this,
            [this](const Position& p) { sendCommand(QStringLiteral("zone-end"), at(p)); });
    connect(view_, &ScopeView::zoneDeleteRequested, this,
            [this](const Position& p) { sendCommand(QStringLiteral("zone-delete"), at(p)); });
    connect(view_, &ScopeView::targetPlaced, this, [this](const Position& p) {
        TargetForm initial;
        for (int n = 1; n <= 15; ++n) {  // the first free number
            if (!scene_.targets().count(n)) {
                initial.number = n;
                break;
            }
        }
        if (const auto form = targetForm(initial, false)) composeTarget(p, *form);
    });
    connect(view_, &ScopeView::targetEditRequested, this, [this](int n) {
        const SceneTarget& t = scene_.targets().at(n);
        TargetForm initial;
        initial.number = n;
        initial.marked = t.marked;
        initial.kindCode = std::clamp(t.kindCode, 1, 7);
        initial.speedClass = t.speedCode >= 4 ? 3 : std::clamp(t.speedCode, 1, 2);
        if (const auto form = targetForm(initial, true)) changeTarget(n, *form);
    });
    connect(view_, &ScopeView::targetDeleteRequested, this, [this](int n) {
        if (!ensureOptionC(3)) return;
        kr::CommandArgs args = at(scene_.targets().at(n).at);
        args.number = n;
        sendCommand(QStringLiteral("target-delete"), args);
    });
    connect(view_, &ScopeView::echoNewRequested, this, [this](const Position& p) {
        if (ensureOptionC(0)) sendCommand(QStringLiteral("echo-new"), at(p));
    });
    connect(view_, &ScopeView::echoClaimRequested, this, [this](const Position& p) {
        if (ensureOptionC(0)) sendCommand(QStringLiteral("echo-claim"), at(p));
    });
    // A first pick chooses the echo, a second one moves it.
    connect(view_, &ScopeView::echoMoveRequested, this,
            [this](const Position& from, const Position& to) {
                if (!ensureOptionC(0)) return;
                if (sendCommand(QStringLiteral("echo-pick"), at(from))) {
                    sendCommand(QStringLiteral("echo-pick"), at(to));
                }
            });
    connect(view_, &ScopeView::positionHovered, this, [this](const Position& p) {
        cursorLabel_->setText(tr("az %1°, d %2").arg(p.azimuth, 0, 'f', 1).arg(p.distance, 0, 'f', 1));
    });
    updateStatus();
}

void ScopeWindow::buildToolBar() {
    auto* bar = addToolBar(tr("Scope"));
    bar->setObjectName(QStringLiteral("scope_tools"));
    bar->setMovable(false);
    auto* tools = new QActionGroup(this);
    const std::pair<QString, ScopeTool> kTools[] = {
        {tr("Zones"), ScopeTool::Zones},
        {tr("Targets"), ScopeTool::Targets},
        {tr("Echoes"), ScopeTool::Echoes},
    };
    for (const auto& [text, tool] : kTools) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QStringLiteral("tool_") + text.toLower());
        action->setCheckable(true);
        action->setChecked(tool == view_->tool());
        tools->addAction(action);
        connect(action, &QAction::triggered, this, [this, tool] { view_->setTool(tool); });
    }
    tools->actions()[0]->setToolTip(tr("Drag to draw a capture zone; drag its end to move it"));
    tools->actions()[1]->setToolTip(tr("Click to compose a target"));
    tools->actions()[2]->setToolTip(tr("Click to make an echo; drag an echo to move it"));
    bar->addSeparator();
    bar->addWidget(new QLabel(tr(" Range "), bar));
    range_ = new QComboBox(bar);
    range_->setObjectName(QStringLiteral("range"));
    for (double r : kRanges) range_->addItem(QString::number(r), r);
    range_->setCurrentIndex(std::max(0, range_->findData(options_.range)));
    connect(range_, &QComboBox::currentIndexChanged, this,
            [this] { view_->setRange(range_->currentData().toDouble()); });
    bar->addWidget(range_);
    bar->addSeparator();
    QAction* clearMap = bar->addAction(tr("Clear map"));
    clearMap->setObjectName(QStringLiteral("clear_map"));
    clearMap->setToolTip(tr("Forget the map lines and points received so far"));
    connect(clearMap, &QAction::triggered, this, [this] {
        scene_.clearMap();
        view_->sceneChanged(Scene::kMapChanged);
    });
    QAction* reconnect = bar->addAction(tr("Reconnect"));
    reconnect->setObjectName(QStringLiteral("reconnect"));
    reconnect->setToolTip(tr("Try KR again now instead of after the pause"));
    connect(reconnect, &QAction::triggered, &link_, &RmLink::retryNow);
}

void ScopeWindow::buildStatusBar() {
    connectionLabel_ = StatusLabel("status_connection", this);
    rmLabel_ = StatusLabel("status_rm", this);
    uptimeLabel_ = StatusLabel("status_uptime", this);
    rmsLabel_ = StatusLabel("status_rms", this);
    syncLabel_ = StatusLabel("status_sync", this);
    answerLabel_ = StatusLabel("status_answer", this);
    cursorLabel_ = StatusLabel("status_cursor", this);
    statusBar()->addWidget(connectionLabel_, 1);
    for (QLabel* label : {rmLabel_, uptimeLabel_, rmsLabel_, syncLabel_, answerLabel_, cursorLabel_}) {
        statusBar()->addPermanentWidget(label);
    }
}

void ScopeWindow::start() {
    if (replay_) return replay_->start();
    link_.open(options_.host, options_.port, options_.rm);
}

bool ScopeWindow::startRecording(const QString& path, QString* error) {
    recorder_ = std::make_unique<RecordingWriter>();
    if (!recorder_->open(path, options_.rm, error)) {
        recorder_.reset();
        return false;
    }
    connect(recorder_.get(), &RecordingWriter::failed, this, [this](const QString& why) { say(why); });
    return true;
}

bool ScopeWindow::startReplay(const QString& path, QString* error) {
    replay_ = std::make_unique<Replay>(scene_);
    if (!replay_->open(path, error)) {
        replay_.reset();
        return false;
    }
    options_.rm = replay_->header().rm;
    setWindowTitle(tr("rm-scope: replay of %1").arg(replay_->description()));
    connect(replay_.get(), &Replay::sceneChanged, this, &ScopeWindow::onSceneChanged);
    connect(replay_.get(), &Replay::statusChanged, this, [this](const QString& text) {
        connectionText_ = text;
        updateStatus();
    });
    addToolBar(Qt::BottomToolBarArea, new ReplayBar(*replay_, this));
    return true;
}

// The settings go out at once, quietly: KR's answer to them confirms the registration.
void ScopeWindow::onHelloSent() {
    connection().sendCodogram(kr::MakeSettingsCodogram(applied_));
}

void ScopeWindow::onRegistered() {
    lastBlockMs_ = -1;
    registeredMs_ = now();
    scene_.clear();
    onSceneChanged(~0u);
    if (recorder_) recorder_->registered(now());
    if (options_.takeMap) {
        kr::CommandArgs args;
        args.rm = options_.rm;
        sendCommand(QStringLiteral("map-choose"), args);
    }
    updateStatus();
}

void ScopeWindow::onPayload(const QByteArray& payload) {
    lastBlockMs_ = now();
    if (recorder_) recorder_->block(lastBlockMs_, payload);
    onSceneChanged(scene_.apply(payload, lastBlockMs_));
}

void ScopeWindow::onLost(const QString& reason) {
    if (recorder_) recorder_->lost(now(), reason);
    scene_.clear();
    onSceneChanged(~0u);
}

void ScopeWindow::onSceneChanged(unsigned changes) {
    if (changes == Scene::kNothing) return;
    view_->sceneChanged(changes);
    if (changes & Scene::kStatusChanged) updateStatus();
}

void ScopeWindow::updateStatus() {
    QString connection = connectionText_;
    if (link_.connection().isRegistered()) {
        const qint64 quietMs = now() - (lastBlockMs_ >= 0 ? lastBlockMs_ : registeredMs_);
        if (quietMs > kSilenceMs) {
            connection += lastBlockMs_ < 0
                              ? tr("; nothing from KR yet (RM number in use, or station inactive?)")
                              : tr("; nothing from KR for %1 s").arg(quietMs / 1000);
        }
    }
    connectionLabel_->setText(connection);
    rmLabel_->setText(tr("RM %1").arg(options_.rm));
    const auto uptime = scene_.uptimeSeconds();
    uptimeLabel_->setText(uptime ? tr("KR running %1").arg(Duration(*uptime)) : QString());
    QStringList rms;
    if (const auto connected = scene_.connectedRms()) {
        for (int rm = 1; rm <= 5; ++rm) {
            if ((*connected)[rm - 1]) rms << QString::number(rm);
        }
        rmsLabel_->setText(tr("RMs: %1").arg(rms.isEmpty() ? tr("none") : rms.join(u' ')));
    } else {
        rmsLabel_->clear();
    }
    syncLabel_->setText(scene_.lastSync());
    const auto answer = scene_.lastAnswer();
    answerLabel_->setText(!answer ? QString() : *answer ? tr("carried out") : tr("refused"));
    answerLabel_->setStyleSheet(!answer  ? QString()
                                : *answer ? QStringLiteral("color: #1a8a2a")
                                          : QStringLiteral("color: #c03010"));
}

void ScopeWindow::say(const QString& text) {
    statusBar()->showMessage(text, 4000);
}

void ScopeWindow::applySettings(const kr::SettingsFields& settings) {
    applied_ = settings;
    if (settings.rangeScale > 0) range_->setCurrentIndex(range_->findData(settings.rangeScale));
    if (connection().sendCodogram(kr::MakeSettingsCodogram(settings))) {
        say(tr("settings sent: mode %1, option C %2").arg(settings.mode).arg(settings.optionC));
    }
}

// Targets are composed with option C 3 and echoes edited with option C 0; the settings go
// out first when the RM has another.
bool ScopeWindow::ensureOptionC(int optionC) {
    if (!connection().isRegistered()) {
        say(tr("not connected"));
        return false;
    }
    if (applied_.optionC == optionC) return true;
    kr::SettingsFields s = applied_;
    s.optionC = optionC;
    panel_->setSettings(s);
    applySettings(s);
    return true;
}

kr::CommandArgs ScopeWindow::at(const Position& p) const {
    kr::CommandArgs args;
    args.azimuth = NormalizedAzimuth(p.azimuth);
    args.distance = std::clamp(p.distance, 0.0, kMaxDistance);
    return args;
}

bool ScopeWindow::sendCommand(const QString& name, kr::CommandArgs args) {
    if (!connection().isRegistered()) {
        say(tr("not connected"));
        return false;
    }
    args.mode = applied_.mode;
    QString error;
    const auto c = kr::MakeNamedCommand(name, args, &error);
    if (!c) {
        say(name + QStringLiteral(": ") + error);
        return false;
    }
    return connection().sendCodogram(*c);
}

void ScopeWindow::drawZone(const Position& from, const Position& to) {
    if (sendCommand(QStringLiteral("zone-start"), at(from))) {
        sendCommand(QStringLiteral("zone-end"), at(to));
    }
}

void ScopeWindow::composeTarget(const Position& p, const TargetForm& form) {
    if (!ensureOptionC(3)) return;
    kr::CommandArgs args = at(p);
    args.number = form.number;
    args.marked = form.marked;
    args.level = form.level;
    args.course = form.course;
    args.speed = form.speed;
    args.speedClass = form.speedClass;
    args.kindCode = form.kindCode;
    for (const char* step :
         {"target-new", "target-course", "target-speed", "target-class", "target-confirm"}) {
        if (!sendCommand(QLatin1String(step), args)) return;
    }
}

// Each parameter group changes an edited target once, so the edit opens for each.
void ScopeWindow::changeTarget(int number, const TargetForm& form) {
    if (!ensureOptionC(3) || !scene_.targets().count(number)) return;
    kr::CommandArgs args = at(scene_.targets().at(number).at);
    args.number = number;
    args.level = form.level;
    args.course = form.course;
    args.speed = form.speed;
    args.speedClass = form.speedClass;
    args.kindCode = form.kindCode;
    for (const char* group : {"target-course", "target-speed", "target-class"}) {
        if (!sendCommand(QStringLiteral("target-edit"), args) ||
            !sendCommand(QLatin1String(group), args)) {
            return;
        }
    }
}

std::optional<TargetForm> ScopeWindow::targetForm(const TargetForm& initial, bool editing) {
    if (askTarget) return askTarget(initial, editing);
    TargetDialog dialog(initial, editing, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.form();
}

}  // namespace rm
