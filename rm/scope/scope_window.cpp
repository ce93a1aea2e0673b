/*
 * Runs the rm-scope main window: a ScopeView in the centre, a ControlPanel and a TargetTable in
 * right-hand docks, a tool bar, a status bar and a table of keyboard actions, all sharing one
 * Scene and one clock read through now(). Blocks that arrive through RmLink (or from a Replay) go
 * into the Scene, and the change bits that Scene::apply, Scene::age or a clear return are passed
 * to the view, the table and the status bar. What the operator does on the face or the panel
 * becomes named KR commands or settings codograms, sent only while the connection is registered.
 * Two timers keep the picture current: one ages the scene and checks for silence, the other
 * refreshes the once-a-second texts. The window's look is read back from the settings store at
 * start and written again on close.
 */
#include "rm/scope/scope_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "rm/scope/connect_dialog.h"
#include "rm/scope/control_panel.h"
#include "rm/scope/elided_label.h"
#include "rm/scope/replay_bar.h"
#include "rm/scope/scope_settings.h"
#include "rm/scope/scope_view.h"
#include "rm/scope/target_table.h"
#include "wire/fields.h"

namespace rm {
namespace {

// Interval of the ageing timer, which ages the scene at now() and checks for staleness four times
// a second.
constexpr int kAgeingMs = 250;
// Quiet time after which both the face and the status bar say that nothing has come from KR; a
// quiet time of exactly 2000 ms still counts as live.
constexpr qint64 kSilenceMs = 2000;
constexpr double kMaxDistance = 8191 * kr::kDistanceStep;  // 1638.2, the polar field's end
// The items of the range chooser, nearest first; the last one reaches the end of the polar
// distance field.
const double kRanges[] = {100, 200, 400, 800, kMaxDistance};

// The object name lets the status labels be found by name among the window's children.
ElidedLabel* StatusLabel(const char* name, QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Formats whole seconds as hours:minutes:seconds, with minutes and seconds padded to two digits
// and hours unbounded, e.g. 3725 gives "1:02:05" and 90000 gives "25:00:00".
QString Duration(qint64 seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// `applied_` starts as the settings from the options; it holds what was last sent to KR, and
// onHelloSent sends it again on every registration.
ScopeWindow::ScopeWindow(const ScopeOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options), applied_(options.settings), scene_(options.rm) {
    setObjectName(QStringLiteral("rm_scope"));
    setWindowTitle(
        tr("rm-scope: RM %1 at %2").arg(options.rm).arg(KrAddressText(options.host, options.port)));
    // The clock is started before the view and the table are made, since both take their time
    // through now().
    clock_.start();
    connectionText_ = tr("not connected");

    // The view and, further down, the table get the window's now() as their clock, so the times
    // the scene stores, the sweep and the ages in the table all count from the same start.
    view_ = new ScopeView(
        scene_, [this] { return now(); }, this);
    view_->setRange(options.range);
    setCentralWidget(view_);
    panel_ = new ControlPanel(this);
    panel_->setSettings(options.settings);
    panel_->setMapRm(options.rm);
    auto* dock = new QDockWidget(tr("RM %1").arg(options.rm), this);
    panelDock_ = dock;
    dock->setObjectName(QStringLiteral("panel_dock"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable);
    // On a small or high-DPI screen the panel scrolls rather than making the window taller.
    auto* scroll = new QScrollArea(dock);
    scroll->setWidget(panel_);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width is the panel's own width plus a vertical scroll bar, because horizontal
    // scrolling is switched off and the bar would otherwise cover part of the panel.
    scroll->setMinimumWidth(panel_->sizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    dock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    table_ = new TargetTable(
        scene_, *view_, [this] { return now(); }, this);
    tableDock_ = new QDockWidget(tr("Targets"), this);
    tableDock_->setObjectName(QStringLiteral("table_dock"));
    tableDock_->setWidget(table_);
    addDockWidget(Qt::RightDockWidgetArea, tableDock_);
    // The tool bar must exist before buildKeys and restoreLook: the tool keys look the bar up by
    // name, and restoreLook writes to the trail box and to the range chooser through showRange.
    buildToolBar();
    buildStatusBar();
    buildKeys();
    restoreLook();

    // After each hello the settings go out; registration resets the scene; every payload feeds it;
    // a loss clears it.
    connect(&link_, &RmLink::helloSent, this, &ScopeWindow::onHelloSent);
    connect(&link_, &RmLink::registered, this, &ScopeWindow::onRegistered);
    connect(&link_, &RmLink::payloadReceived, this, &ScopeWindow::onPayload);
    connect(&link_, &RmLink::lost, this, &ScopeWindow::onLost);
    connect(&link_, &RmLink::statusChanged, this, [this](const QString& text) {
        connectionText_ = text;
        updateStatus();
    });
    ageing_.setInterval(kAgeingMs);
    // Each tick ages the scene at now(), passing on any change bits, and then re-checks staleness
    // so that the face dims about a quarter second after the silence passes kSilenceMs.
    connect(&ageing_, &QTimer::timeout, this, [this] {
        onSceneChanged(scene_.age(now()));
        updateStale();
    });
    ageing_.start();
    // Once a second: the quiet time in the status bar, the ages in the table and the blocks.
    silence_.setInterval(1000);
    connect(&silence_, &QTimer::timeout, this, [this] {
        updateStatus();
        // Without targets there are no ages or blocks to refresh, so only the status line is
        // updated.
        if (scene_.targets().empty()) return;
        table_->refresh();
        view_->update();
    });
    silence_.start();

    connect(panel_, &ControlPanel::applyRequested, this, &ScopeWindow::applySettings);
    // The panel names the RM whose map should be shown; the command carries it in `rm`.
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
        // The message shows only when the send reports success.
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
        // Looks for the lowest free number from 1 to 15; if all fifteen are taken the form keeps
        // TargetForm's own default number.
        for (int n = 1; n <= 15; ++n) {  // the first free number
            if (!scene_.targets().count(n)) {
                initial.number = n;
                break;
            }
        }
        // The form returns nothing when it is cancelled, and then no command is sent.
        if (const auto form = targetForm(initial, false)) composeTarget(p, *form);
    });
    connect(view_, &ScopeView::targetEditRequested, this, &ScopeWindow::editTarget);
    connect(view_, &ScopeView::targetDeleteRequested, this, &ScopeWindow::deleteTarget);
    connect(view_, &ScopeView::viewChanged, this, &ScopeWindow::showRange);
    connect(view_, &ScopeView::echoNewRequested, this, [this](const Position& p) {
        // Echo commands need option C 0; ensureOptionC sends the changed settings first when
        // needed and refuses only while unregistered.
        if (ensureOptionC(0)) sendCommand(QStringLiteral("echo-new"), at(p));
    });
    connect(view_, &ScopeView::echoClaimRequested, this, [this](const Position& p) {
        if (ensureOptionC(0)) sendCommand(QStringLiteral("echo-claim"), at(p));
    });
    // A first pick chooses the echo, a second one moves it.
    connect(view_, &ScopeView::echoMoveRequested, this,
            [this](const Position& from, const Position& to) {
                // The pick of the destination is sent only when the pick of the source went out,
                // so a failed send cannot leave KR moving some other echo.
                if (!ensureOptionC(0)) return;
                if (sendCommand(QStringLiteral("echo-pick"), at(from))) {
                    sendCommand(QStringLiteral("echo-pick"), at(to));
                }
            });
    connect(view_, &ScopeView::positionHovered, this, [this](const Position& p) {
        cursorLabel_->setText(
            tr("az %1°, d %2").arg(p.azimuth, 0, 'f', 1).arg(p.distance, 0, 'f', 1));
    });
    updateStatus();
}

void ScopeWindow::buildToolBar() {
    auto* bar = addToolBar(tr("Scope"));
    bar->setObjectName(QStringLiteral("scope_tools"));
    bar->setMovable(false);
    // The action group makes the four tool actions exclusive, so exactly one stays checked.
    auto* tools = new QActionGroup(this);
    const std::pair<QString, ScopeTool> kTools[] = {
        {tr("Zones"), ScopeTool::Zones},
        {tr("Targets"), ScopeTool::Targets},
        {tr("Echoes"), ScopeTool::Echoes},
        {tr("Measure"), ScopeTool::Measure},
    };
    for (const auto& [text, tool] : kTools) {
        QAction* action = bar->addAction(text);
        // Object names come from the button texts, such as "tool_zones"; the setToolTip lines
        // below and the tool keys rely on the actions keeping the order of kTools.
        action->setObjectName(QStringLiteral("tool_") + text.toLower());
        action->setCheckable(true);
        action->setChecked(tool == view_->tool());
        tools->addAction(action);
        connect(action, &QAction::triggered, this, [this, tool] { view_->setTool(tool); });
    }
    // The group's actions come back in the order they were added, so index 0 is Zones and index 3
    // is Measure.
    tools->actions()[0]->setToolTip(tr("Drag to draw a capture zone; drag its end to move it"));
    tools->actions()[1]->setToolTip(tr("Click to compose a target"));
    tools->actions()[2]->setToolTip(tr("Click to make an echo; drag an echo to move it"));
    tools->actions()[3]->setToolTip(tr("Click to put the bearing line and range ring there"));
    bar->addSeparator();
    bar->addWidget(new QLabel(tr(" Range "), bar));
    range_ = new QComboBox(bar);
    range_->setObjectName(QStringLiteral("range"));
    for (double r : kRanges) range_->addItem(QString::number(r), r);
    // A range from the options that is not in kRanges gives -1 from findData, and the chooser then
    // falls back to its first item; showRange later shows the true range as a hint.
    range_->setCurrentIndex(std::max(0, range_->findData(options_.range)));
    // `activated` fires only on a choice by the user, so setting the current index from showRange
    // does not set the range again.
    connect(range_, &QComboBox::activated, this,
            [this] { view_->setRange(range_->currentData().toDouble()); });
    bar->addWidget(range_);
    bar->addWidget(new QLabel(tr(" Trail "), bar));
    trail_ = new QSpinBox(bar);
    trail_->setObjectName(QStringLiteral("trail_seconds"));
    // The box clamps every value to 0..kMaxTrailSeconds, and that clamp also bounds the T and
    // Shift+T keys.
    trail_->setRange(0, kMaxTrailSeconds);
    trail_->setSingleStep(10);
    trail_->setSuffix(tr(" s"));
    trail_->setValue(view_->trailSeconds());
    trail_->setToolTip(tr("How many seconds of each target's trail are drawn"));
    // Each change of value, by the user or through setValue, goes straight to the view.
    connect(trail_, &QSpinBox::valueChanged, view_, &ScopeView::setTrailSeconds);
    bar->addWidget(trail_);
    bar->addSeparator();
    QAction* clearMap = bar->addAction(tr("Clear map"));
    clearMap->setObjectName(QStringLiteral("clear_map"));
    clearMap->setToolTip(tr("Forget the map lines and points received so far"));
    connect(clearMap, &QAction::triggered, this, [this] {
        // Only the local copy of the map is cleared; the view is told the map changed so that it
        // redraws its cached layer.
        scene_.clearMap();
        view_->sceneChanged(Scene::kMapChanged);
    });
    QAction* reconnect = bar->addAction(tr("Reconnect"));
    reconnect->setObjectName(QStringLiteral("reconnect"));
    reconnect->setToolTip(tr("Try KR again now instead of after the pause"));
    // Skips the pause the link waits before trying again.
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
    // The connection says most: it gives way last.
    connectionLabel_->setLeastWidth(connectionLabel_->fontMetrics().averageCharWidth() * 40);
    // Only the connection label sits on the left with stretch 3; the others are permanent widgets
    // on the right, and temporary messages from say() cover the left part only.
    statusBar()->addWidget(connectionLabel_, 3);
    for (QLabel* label :
         {rmLabel_, uptimeLabel_, rmsLabel_, syncLabel_, answerLabel_, cursorLabel_}) {
        statusBar()->addPermanentWidget(label);
    }
}

// Every action with its key; F1 shows this table. Keys that move the picture act while the
// scope has the focus; the others anywhere in the window.
void ScopeWindow::buildKeys() {
    struct Key {
        const char* name;
        QString text;
        QList<QKeySequence> keys;
        std::function<void()> run;
        bool scopeOnly;
    };
    // Makes an action that clicks the panel button with the given object name, so a key does
    // exactly what the button does; when no such button is found the key does nothing.
    const auto click = [this](const char* button) {
        return [this, button] {
            if (auto* b = panel_->findChild<QPushButton*>(QLatin1String(button))) b->click();
        };
    };
    // Triggers the tool action at `index` in the tool bar, which checks it within the group and
    // sets the view's tool through its triggered connection.
    const auto tool = [this](int index) {
        return [this, index] {
            auto* bar = findChild<QToolBar*>(QStringLiteral("scope_tools"));
            bar->actions()[index]->trigger();
        };
    };
    const Key keys[] = {
        {"key_help",
         tr("Show these keys"),
         {QKeySequence(Qt::Key_F1)},
         [this] { showKeys(); },
         false},
        {"key_zoom_in",
         tr("Zoom in (about the mouse)"),
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
         [this] { view_->zoomAtCursor(1); },
         true},
        {"key_zoom_out",
         tr("Zoom out"),
         {QKeySequence(Qt::Key_Minus)},
         [this] { view_->zoomAtCursor(-1); },
         true},
        {"key_left",
         tr("Look further left (west)"),
         {QKeySequence(Qt::Key_Left)},
         [this] { view_->panSteps(-1, 0); },
         true},
        {"key_right",
         tr("Look further right (east)"),
         {QKeySequence(Qt::Key_Right)},
         [this] { view_->panSteps(1, 0); },
         true},
        {"key_up",
         tr("Look further up (north)"),
         {QKeySequence(Qt::Key_Up)},
         [this] { view_->panSteps(0, 1); },
         true},
        {"key_down",
         tr("Look further down (south)"),
         {QKeySequence(Qt::Key_Down)},
         [this] { view_->panSteps(0, -1); },
         true},
        {"key_home",
         tr("Centre on the station"),
         {QKeySequence(Qt::Key_Home)},
         [this] { view_->centreOnStation(); },
         true},
        {"key_full_range",
         tr("Full range, centred"),
         {QKeySequence(Qt::Key_End)},
         [this] {
             view_->centreOnStation();
             view_->setRange(kMaxViewRange);
         },
         true},
        {"key_hook_next",
         tr("Hook the next target"),
         {QKeySequence(Qt::Key_PageDown)},
         [this] { view_->hookNext(1); },
         true},
        {"key_hook_previous",
         tr("Hook the previous target"),
         {QKeySequence(Qt::Key_PageUp)},
         [this] { view_->hookNext(-1); },
         true},
        {"key_edit",
         tr("Edit the hooked target"),
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
         [this] {
             if (view_->hooked()) editTarget(view_->hooked());
         },
         false},
        {"key_delete",
         tr("Delete the hooked target (asks first)"),
         {QKeySequence(Qt::Key_Delete)},
         [this] {
             const int n = view_->hooked();
             // When `confirm` is set it asks the question; otherwise a Yes/No box does, and only
             // Yes deletes.
             if (n && (confirm ? confirm : [this](const QString& q) {
                     return QMessageBox::question(this, tr("Delete target"), q) == QMessageBox::Yes;
                 })(tr("Delete target %1?").arg(n))) {
                 deleteTarget(n);
             }
         },
         false},
        {"key_unhook",
         tr("Unhook; bearing line and range ring off"),
         {QKeySequence(Qt::Key_Escape)},
         [this] {
             // Unhooking also takes away both measuring aids.
             view_->setHooked(0);
             view_->setBearingLine(std::nullopt);
             view_->setRangeRing(std::nullopt);
         },
         true},
        {"key_blocks",
         tr("Data blocks of all targets on or off"),
         {QKeySequence(Qt::Key_D)},
         [this] { view_->setDataBlocks(!view_->dataBlocks()); },
         false},
        {"key_block",
         tr("Data block of the hooked target on or off"),
         {QKeySequence(Qt::SHIFT | Qt::Key_D)},
         [this] {
             if (view_->hooked()) view_->toggleDataBlock(view_->hooked());
         },
         false},
        {"key_ebl",
         tr("Bearing line on or off"),
         {QKeySequence(Qt::Key_E)},
         [this] {
             // The bearing line is switched on pointing north (azimuth 0), or off when it is
             // already shown.
             view_->setBearingLine(view_->bearingLine() ? std::nullopt : std::optional<double>(0));
         },
         false},
        {"key_ebl_left",
         tr("Turn the bearing line 1° anticlockwise"),
         {QKeySequence(Qt::Key_BracketLeft)},
         [this] { view_->turnBearingLine(-1); },
         false},
        {"key_ebl_right",
         tr("Turn the bearing line 1° clockwise"),
         {QKeySequence(Qt::Key_BracketRight)},
         [this] { view_->turnBearingLine(1); },
         false},
        {"key_ebl_left_10",
         tr("Turn the bearing line 10° anticlockwise"),
         {QKeySequence(Qt::Key_BraceLeft)},
         [this] { view_->turnBearingLine(-10); },
         false},
        {"key_ebl_right_10",
         tr("Turn the bearing line 10° clockwise"),
         {QKeySequence(Qt::Key_BraceRight)},
         [this] { view_->turnBearingLine(10); },
         false},
        {"key_vrr",
         tr("Range ring on or off"),
         {QKeySequence(Qt::Key_V)},
         [this] {
             // The range ring is switched on at half the current range, e.g. 200 when the face
             // shows 400, or off when it is already shown.
             view_->setRangeRing(view_->rangeRing() ? std::nullopt
                                                    : std::optional<double>(view_->range() / 2));
         },
         false},
        {"key_vrr_in",
         tr("Range ring smaller"),
         {QKeySequence(Qt::Key_Comma)},
         [this] { view_->growRangeRing(-1); },
         false},
        {"key_vrr_out",
         tr("Range ring larger"),
         {QKeySequence(Qt::Key_Period)},
         [this] { view_->growRangeRing(1); },
         false},
        {"key_tool_zones", tr("Tool: zones"), {QKeySequence(Qt::Key_1)}, tool(0), false},
        {"key_tool_targets", tr("Tool: targets"), {QKeySequence(Qt::Key_2)}, tool(1), false},
        {"key_tool_echoes", tr("Tool: echoes"), {QKeySequence(Qt::Key_3)}, tool(2), false},
        {"key_tool_measure", tr("Tool: measure"), {QKeySequence(Qt::Key_4)}, tool(3), false},
        {"key_trail_longer",
         tr("Trail 30 s longer"),
         {QKeySequence(Qt::Key_T)},
         [this] { trail_->setValue(trail_->value() + 30); },
         false},
        {"key_trail_shorter",
         tr("Trail 30 s shorter"),
         {QKeySequence(Qt::SHIFT | Qt::Key_T)},
         [this] { trail_->setValue(trail_->value() - 30); },
         false},
        {"key_night",
         tr("Day or night palette"),
         {QKeySequence(Qt::Key_N)},
         [this] {
             view_->setPalette(view_->palette() == ScopePalette::Night ? ScopePalette::Day
                                                                       : ScopePalette::Night);
         },
         false},
        {"key_panel",
         tr("Control panel shown or hidden"),
         {QKeySequence(Qt::Key_F9)},
         [this] { panelDock_->setVisible(!panelDock_->isVisible()); },
         false},
        {"key_table",
         tr("Target table shown or hidden"),
         {QKeySequence(Qt::Key_F10)},
         [this] { tableDock_->setVisible(!tableDock_->isVisible()); },
         false},
        {"key_apply",
         tr("Apply the settings"),
         {QKeySequence(Qt::CTRL | Qt::Key_Return)},
         click("apply"),
         false},
        {"key_map_choose",
         tr("Choose the map RM"),
         {QKeySequence(Qt::CTRL | Qt::Key_M)},
         click("map_choose"),
         false},
        {"key_map_clear",
         tr("Clear the map RM"),
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
         click("map_clear"),
         false},
        {"key_station_active",
         tr("Station active"),
         {QKeySequence(Qt::CTRL | Qt::Key_A)},
         click("station_active"),
         false},
        {"key_station_inactive",
         tr("Station inactive"),
         {QKeySequence(Qt::CTRL | Qt::Key_I)},
         click("station_inactive"),
         false},
        {"key_keep_going",
         tr("\"Oh, keep going!\""),
         {QKeySequence(Qt::CTRL | Qt::Key_G)},
         click("keep_going"),
         false},
        {"key_clear_map",
         tr("Forget the map received so far"),
         {QKeySequence(Qt::CTRL | Qt::Key_L)},
         [this] { findChild<QAction*>(QStringLiteral("clear_map"))->trigger(); },
         false},
        {"key_connect",
         tr("Connect to another KR or as another RM"),
         {QKeySequence(Qt::CTRL | Qt::Key_K)},
         [this] { askConnection(); },
         false},
        {"key_quit", tr("Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); }, false},
    };
    // Scope-only actions are added to the view with a widget context, so they fire only while the
    // view has the keyboard focus; the rest are added to the window and fire anywhere inside it.
    for (const Key& key : keys) {
        auto* action = new QAction(key.text, this);
        action->setObjectName(QLatin1String(key.name));
        action->setShortcuts(key.keys);
        action->setShortcutContext(key.scopeOnly ? Qt::WidgetShortcut : Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, key.run);
        (key.scopeOnly ? static_cast<QWidget*>(view_) : this)->addAction(action);
    }
}

void ScopeWindow::showKeys() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("keys_dialog"));
    dialog.setWindowTitle(tr("rm-scope keys"));
    auto* column = new QVBoxLayout(&dialog);
    // The window's actions are listed before the view's; together they hold every action made in
    // buildKeys, since the tool bar's actions belong to the bar.
    QList<QAction*> actions = this->actions();
    actions += view_->actions();
    auto* list = new QTableWidget(int(actions.size()), 2, &dialog);
    list->setHorizontalHeaderLabels({tr("Key"), tr("Action")});
    list->verticalHeader()->hide();
    // The table is read-only; each row gives all of an action's shortcuts joined by commas, in the
    // platform's notation.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < actions.size(); ++i) {
        QStringList keys;
        for (const QKeySequence& k : actions[i]->shortcuts())
            keys << k.toString(QKeySequence::NativeText);
        list->setItem(i, 0, new QTableWidgetItem(keys.join(QStringLiteral(", "))));
        list->setItem(i, 1, new QTableWidgetItem(actions[i]->text()));
    }
    list->resizeColumnsToContents();
    list->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(new QLabel(tr("Wheel: zoom about the mouse; middle button: drag the picture; "
                                    "click a target to hook it."),
                                 &dialog));
    column->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    // The dialog is at least 520 by 600 and larger when its contents need it; exec() blocks until
    // it is closed.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(520, 600)));
    dialog.exec();
}

void ScopeWindow::restoreLook() {
    const ScopeLook look = ReadScopeLook();
    if (!look.geometry.isEmpty()) restoreGeometry(look.geometry);
    if (!look.state.isEmpty()) restoreState(look.state);
    // A saved range is used only when it is positive and no range was given on the command line.
    if (look.range > 0 && !options_.rangeGiven) view_->setRange(look.range);
    // The centre is always restored, so a saved off-station view comes back even when the range
    // came from the options.
    view_->setCentre(look.centreX, look.centreY);
    view_->setPalette(look.night ? ScopePalette::Night : ScopePalette::Day);
    trail_->setValue(look.trailSeconds);
    view_->setDataBlocks(look.dataBlocks);
    // Brings the range chooser into line with whatever range the view ended up with.
    showRange();
}

void ScopeWindow::rememberLook() const {
    ScopeLook look;
    look.geometry = saveGeometry();
    look.state = saveState();
    look.range = view_->range();
    look.centreX = view_->transform().centreX();
    look.centreY = view_->transform().centreY();
    look.night = view_->palette() == ScopePalette::Night;
    look.trailSeconds = view_->trailSeconds();
    look.dataBlocks = view_->dataBlocks();
    WriteScopeLook(look);
}

void ScopeWindow::closeEvent(QCloseEvent* e) {
    // The look is saved before the window closes, while the view and docks still hold their state.
    rememberLook();
    QMainWindow::closeEvent(e);
}

// The range chooser shows the range when it is one of its own, else the range as a hint.
void ScopeWindow::showRange() {
    const int index = range_->findData(view_->range());
    // The placeholder always holds the range rounded to a whole number; it shows only when
    // findData fails and the index is -1, e.g. zooming to 150 leaves the chooser empty with the
    // hint "150".
    range_->setPlaceholderText(QString::number(view_->range(), 'f', 0));
    range_->setCurrentIndex(index);
}

// Nothing from KR for 2 s (or no connection): the face is dimmed and says why.
void ScopeWindow::updateStale() {
    // A replay shows the recording as it was; the bar below says whether KR was connected.
    if (replay_) {
        // During a replay the face is never dimmed.
        view_->setStale(QString());
        return;
    }
    if (!connection().isRegistered()) {
        // Without registration the face shows the link's own status text, and the sweep stops at
        // the present time.
        view_->setStale(connectionText_, now());
        return;
    }
    // Silence counts from the last block or, before the first block, from the registration; e.g.
    // registered at 10000 ms with no block and now 12500 ms gives 2500 ms quiet and the "Nothing
    // from KR yet" text.
    const qint64 since = lastBlockMs_ >= 0 ? lastBlockMs_ : registeredMs_;
    const qint64 quietMs = now() - since;
    if (quietMs <= kSilenceMs) {
        view_->setStale(QString());
    } else if (lastBlockMs_ < 0) {
        view_->setStale(tr("Nothing from KR yet\n(RM number in use, or station inactive?)"), since);
    } else {
        // The seconds are truncated, so 5400 ms quiet reads "5 s"; `since` makes the sweep stop
        // where the data stopped.
        view_->setStale(tr("No data from KR for %1 s").arg(quietMs / 1000), since);
    }
}

void ScopeWindow::editTarget(int n) {
    const auto it = scene_.targets().find(n);
    if (it == scene_.targets().end()) return;
    const SceneTarget& t = it->second;
    TargetForm initial;
    initial.number = n;
    initial.marked = t.marked;
    // Scene codes are brought into the ranges the form accepts: kinds to 1..7, speed codes 4 and
    // up to class 3, and 0 to class 1 or 3 to class 2.
    initial.kindCode = std::clamp(t.kindCode, 1, 7);
    initial.speedClass = t.speedCode >= 4 ? 3 : std::clamp(t.speedCode, 1, 2);
    if (const auto motion = EstimatedMotion(t)) {
        // Course is rounded to tens and wrapped, e.g. 357° gives lround(35.7) = 36, 360, and then
        // 0; speed is rounded to tens and clamped to 0..2000. With no estimated motion the form
        // keeps its default course and speed.
        initial.course = int(std::lround(motion->course / 10)) * 10 % 360;
        initial.speed = std::clamp(int(std::lround(motion->speed / 10)) * 10, 0, 2000);
    }
    if (const auto form = targetForm(initial, true)) changeTarget(n, *form);
}

void ScopeWindow::deleteTarget(int n) {
    // The deletion is sent at the target's current position in the scene, after option C 3 has
    // been ensured.
    if (!scene_.targets().count(n) || !ensureOptionC(3)) return;
    kr::CommandArgs args = at(scene_.targets().at(n).at);
    args.number = n;
    sendCommand(QStringLiteral("target-delete"), args);
}

void ScopeWindow::askConnection() {
    std::optional<ScopeOptions> chosen;
    // When `askAddress` is set it chooses the connection; otherwise the connect dialog opens
    // filled with the current host, port and RM.
    if (askAddress) {
        chosen = askAddress(options_);
    } else {
        ConnectDialog dialog(options_.host, options_.port, options_.rm, this);
        if (dialog.exec() == QDialog::Accepted) {
            // Only the host, port and RM come from the dialog; the other options stay as they
            // were.
            chosen = options_;
            chosen->host = dialog.host();
            chosen->port = dialog.port();
            chosen->rm = dialog.rm();
        }
    }
    if (chosen) connectTo(*chosen);
}

void ScopeWindow::connectTo(const ScopeOptions& options) {
    options_.host = options.host;
    options_.port = options.port;
    options_.rm = options.rm;
    // After the operator has chosen a connection, a refusal no longer opens the dialog by itself.
    options_.askWhenRefused = false;
    scene_.setRm(options_.rm);
    setWindowTitle(
        tr("rm-scope: RM %1 at %2:%3").arg(options_.rm).arg(options_.host).arg(options_.port));
    panelDock_->setWindowTitle(tr("RM %1").arg(options_.rm));
    link_.close();
    scene_.clear();
    // All change bits are set, so every part of the view and the table is redrawn empty before the
    // new link opens.
    onSceneChanged(~0u);
    start();
}

// The child widgets go after the members; the table reads the scene while it is taken
// down, so it goes first, while the scene is still there.
ScopeWindow::~ScopeWindow() {
    delete tableDock_;
}

void ScopeWindow::start() {
    // A replay plays its recording in place of opening a link.
    if (replay_) return replay_->start();
    // Staleness is updated before opening, so the face shows the link's text from the start.
    updateStale();
    link_.open(options_.host, options_.port, options_.rm);
}

bool ScopeWindow::startRecording(const QString& path, QString* error) {
    // On failure the writer is dropped again, so recorder_ is set only while a recording is open.
    recorder_ = std::make_unique<RecordingWriter>();
    if (!recorder_->open(path, options_.rm, error)) {
        recorder_.reset();
        return false;
    }
    connect(recorder_.get(), &RecordingWriter::failed, this,
            [this](const QString& why) { say(why); });
    return true;
}

bool ScopeWindow::startReplay(const QString& path, QString* error) {
    // The replay writes into the same scene the live link would fill, and its sceneChanged signal
    // takes the same path as live blocks.
    replay_ = std::make_unique<Replay>(scene_);
    if (!replay_->open(path, error)) {
        replay_.reset();
        return false;
    }
    // The RM comes from the recording's header, so the title, the panel dock and the scene's RM
    // match what was recorded.
    options_.rm = replay_->header().rm;
    scene_.setRm(options_.rm);
    setWindowTitle(tr("rm-scope: replay of %1").arg(replay_->description()));
    panelDock_->setWindowTitle(tr("RM %1").arg(options_.rm));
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
    // `applied_` is sent, so after a reconnect KR receives the settings the operator last applied.
    connection().sendCodogram(kr::MakeSettingsCodogram(applied_));
}

void ScopeWindow::onRegistered() {
    // Once set, a later loss never opens the connection dialog by itself.
    everRegistered_ = true;
    WriteLastConnection({options_.host, options_.port, options_.rm});
    // -1 means no block since this registration; updateStale and updateStatus then measure silence
    // from `registeredMs_`.
    lastBlockMs_ = -1;
    registeredMs_ = now();
    // Whatever was in the scene before the registration is dropped, and everything is redrawn.
    scene_.clear();
    onSceneChanged(~0u);
    if (recorder_) recorder_->registered(now());
    // With `takeMap` the window asks KR for its own RM's map right after registering.
    if (options_.takeMap) {
        kr::CommandArgs args;
        args.rm = options_.rm;
        sendCommand(QStringLiteral("map-choose"), args);
    }
    updateStatus();
}

void ScopeWindow::onPayload(const QByteArray& payload) {
    // Staleness is read before `lastBlockMs_` moves, so a dimmed face lights up as soon as a block
    // arrives instead of at the next ageing tick.
    const bool wasStale = view_->stale();
    lastBlockMs_ = now();
    // The recorder gets the block with the same time the scene stores it under.
    if (recorder_) recorder_->block(lastBlockMs_, payload);
    onSceneChanged(scene_.apply(payload, lastBlockMs_));
    if (wasStale) updateStale();
}

void ScopeWindow::onLost(const QString& reason) {
    if (recorder_) recorder_->lost(now(), reason);
    scene_.clear();
    onSceneChanged(~0u);
    updateStale();
    // The remembered KR did not answer: the operator may choose another.
    if (options_.askWhenRefused && !everRegistered_) {
        options_.askWhenRefused = false;
        QTimer::singleShot(0, this, &ScopeWindow::askConnection);
    }
}

void ScopeWindow::onSceneChanged(unsigned changes) {
    // Nothing changed: no redraw, refresh or status update.
    if (changes == Scene::kNothing) return;
    view_->sceneChanged(changes);
    if (changes & Scene::kTargetsChanged) table_->refresh();
    if (changes & Scene::kStatusChanged) updateStatus();
}

void ScopeWindow::updateStatus() {
    QString connection = connectionText_;
    if (link_.connection().isRegistered()) {
        // The same quiet time as in updateStale, but the status bar appends the reason to the
        // link's text instead of replacing it.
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
        // Bit rm-1 of the scene's array says whether RM rm is connected; the label is cleared when
        // the scene has no such report.
        for (int rm = 1; rm <= 5; ++rm) {
            if ((*connected)[rm - 1]) rms << QString::number(rm);
        }
        rmsLabel_->setText(tr("RMs: %1").arg(rms.isEmpty() ? tr("none") : rms.join(u' ')));
    } else {
        rmsLabel_->clear();
    }
    syncLabel_->setText(scene_.lastSync());
    const auto answer = scene_.lastAnswer();
    // No answer yet leaves the label empty; true shows "carried out" in green and false shows
    // "refused" in red.
    answerLabel_->setText(!answer ? QString() : *answer ? tr("carried out") : tr("refused"));
    answerLabel_->setStyleSheet(!answer   ? QString()
                                : *answer ? QStringLiteral("color: #1a8a2a")
                                          : QStringLiteral("color: #c03010"));
}

void ScopeWindow::say(const QString& text) {
    // The message covers the left part of the status bar for 4 s.
    statusBar()->showMessage(text, 4000);
}

void ScopeWindow::applySettings(const kr::SettingsFields& settings) {
    // `applied_` takes the new settings before they are sent, so later commands carry this mode
    // and the next hello resends them.
    applied_ = settings;
    // A positive range scale also sets the view's range; zero or less leaves the view as it is.
    if (settings.rangeScale > 0) view_->setRange(settings.rangeScale);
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
    // Settings already sent with this option C go out only once; otherwise the panel shows the
    // changed settings and they are applied, and true is returned after the attempt to send.
    if (applied_.optionC == optionC) return true;
    kr::SettingsFields s = applied_;
    s.optionC = optionC;
    panel_->setSettings(s);
    applySettings(s);
    return true;
}

kr::CommandArgs ScopeWindow::at(const Position& p) const {
    kr::CommandArgs args;
    // The distance is clamped to the polar field, e.g. 1700 becomes 1638.2 and -5 becomes 0.
    args.azimuth = NormalizedAzimuth(p.azimuth);
    args.distance = std::clamp(p.distance, 0.0, kMaxDistance);
    return args;
}

bool ScopeWindow::sendCommand(const QString& name, kr::CommandArgs args) {
    if (!connection().isRegistered()) {
        say(tr("not connected"));
        return false;
    }
    // Every command carries the mode of the settings last applied.
    args.mode = applied_.mode;
    QString error;
    const auto c = kr::MakeNamedCommand(name, args, &error);
    if (!c) {
        // A command that cannot be built is reported with its name, as in "zone-start: " followed
        // by the error.
        say(name + QStringLiteral(": ") + error);
        return false;
    }
    return connection().sendCodogram(*c);
}

void ScopeWindow::drawZone(const Position& from, const Position& to) {
    // The zone's end goes out only when its start was sent.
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
    // The five steps go in this order with the same arguments each time, and the sequence stops at
    // the first command that fails to go out.
    for (const char* step :
         {"target-new", "target-course", "target-speed", "target-class", "target-confirm"}) {
        if (!sendCommand(QLatin1String(step), args)) return;
    }
}

// Each parameter group changes an edited target once, so the edit opens for each.
void ScopeWindow::changeTarget(int number, const TargetForm& form) {
    if (!ensureOptionC(3) || !scene_.targets().count(number)) return;
    // The target keeps its current position and its marked flag; only level, course, speed, speed
    // class and kind are sent, and the sequence stops at the first failure.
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
    // When `askTarget` is set it supplies the form; otherwise a modal dialog does, and cancelling
    // gives no form.
    if (askTarget) return askTarget(initial, editing);
    TargetDialog dialog(initial, editing, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.form();
}

}  // namespace rm
