// rm-scope's main window: one RM's connection to KR, its scene on the scope, the side panel
// of settings and actions, a tool bar (mouse tool, range) and a status bar (connection, RM
// number, KR's running time, the connected RMs, the last SYNC line, the last answer). Its
// link to KR (RmLink) reconnects by itself after KR goes away, with a pause that grows to a
// cap, and says where it stands; the window sends its settings again on every registration.
// It may record what KR sends, or show a recording instead of connecting (with the replay
// bar). Every operator action is built by KR's command builder (rm/command_builder.h), the
// one rm-sim uses. A dockable target table shows the scene's targets; every action has a key
// (F1 lists them); the face is dimmed when KR sends nothing for 2 s. The window remembers its
// look and the last KR and RM (scope_settings.h). Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>

#include "rm/command_builder.h"
#include "rm/recording.h"
#include "rm/replay.h"
#include "rm/rm_link.h"
#include "rm/scene.h"
#include "rm/scope/target_dialog.h"

class QComboBox;
class QDockWidget;
class QLabel;
class QSpinBox;

namespace rm {

class ControlPanel;
class ElidedLabel;
class ScopeView;
class TargetTable;

struct ScopeOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 2049;
    int rm = 1;
    kr::SettingsFields settings;  // sent on every registration
    bool takeMap = false;         // also choose this RM for the map
    double range = 1638.2;        // distance at the scope's edge
    bool rangeGiven = false;      // --range: wins over the remembered range
    // Started from the remembered KR and RM: the connect dialog opens when that fails.
    bool askWhenRefused = false;
};

class ScopeWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ScopeWindow(const ScopeOptions& options, QWidget* parent = nullptr);
    ~ScopeWindow() override;

    // Connects (and keeps reconnecting), or plays the recording given to startReplay().
    void start();
    // Writes every block KR sends to `path` as it arrives; false (and why) when the file
    // cannot be made.
    bool startRecording(const QString& path, QString* error);
    // Shows the recording at `path` instead of connecting, with the replay bar.
    bool startReplay(const QString& path, QString* error);

    // Operator actions, as the panel, the mouse and the menus call them.
    void applySettings(const kr::SettingsFields& settings);
    // Builds the named command with the current mode and sends it; false when it cannot be
    // built or sent (the status bar says why).
    bool sendCommand(const QString& name, kr::CommandArgs args);
    void composeTarget(const Position& at, const TargetForm& form);
    void changeTarget(int number, const TargetForm& form);
    void drawZone(const Position& from, const Position& to);
    // A target edited in the target form, or deleted (the Delete key asks first).
    void editTarget(int number);
    void deleteTarget(int number);
    // Asks for host, port and RM number and connects there.
    void askConnection();
    // The window's look as it would be remembered.
    void rememberLook() const;

    Scene& scene() { return scene_; }
    ScopeView* view() { return view_; }
    ControlPanel* panel() { return panel_; }
    TargetTable* table() { return table_; }
    QDockWidget* panelDock() { return panelDock_; }
    QDockWidget* tableDock() { return tableDock_; }
    QSpinBox* trailBox() { return trail_; }
    const ScopeOptions& options() const { return options_; }
    RmConnection& connection() { return link_.connection(); }
    RmLink& link() { return link_; }
    Replay* replay() { return replay_.get(); }
    // The scene's clock: the time since the window was made, or the replay's position.
    qint64 now() const { return replay_ ? replay_->nowMs() : clock_.elapsed(); }

    // Tests answer the target form themselves; without this the dialog is shown.
    std::function<std::optional<TargetForm>(const TargetForm&, bool editing)> askTarget;
    // Likewise the question before a deletion, and the connect dialog.
    std::function<bool(const QString& question)> confirm;
    std::function<std::optional<ScopeOptions>(const ScopeOptions&)> askAddress;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildToolBar();
    void buildStatusBar();
    void onHelloSent();
    void buildKeys();
    void showKeys();
    void restoreLook();
    void connectTo(const ScopeOptions& options);
    void updateStale();
    void showRange();
    void onRegistered();
    void onPayload(const QByteArray& payload);
    void onLost(const QString& reason);
    void onSceneChanged(unsigned changes);
    void updateStatus();
    void say(const QString& text);
    bool ensureOptionC(int optionC);
    std::optional<TargetForm> targetForm(const TargetForm& initial, bool editing);
    kr::CommandArgs at(const Position& p) const;

    ScopeOptions options_;
    kr::SettingsFields applied_;
    RmLink link_;
    std::unique_ptr<RecordingWriter> recorder_;
    std::unique_ptr<Replay> replay_;
    Scene scene_;
    QElapsedTimer clock_;
    ScopeView* view_;
    ControlPanel* panel_;
    QComboBox* range_ = nullptr;
    QSpinBox* trail_ = nullptr;
    TargetTable* table_ = nullptr;
    QDockWidget* panelDock_ = nullptr;
    QDockWidget* tableDock_ = nullptr;
    bool everRegistered_ = false;
    QTimer ageing_;
    QTimer silence_;
    qint64 lastBlockMs_ = -1;
    qint64 registeredMs_ = 0;
    QString connectionText_;
    ElidedLabel* connectionLabel_ = nullptr;
    ElidedLabel* rmLabel_ = nullptr;
    ElidedLabel* uptimeLabel_ = nullptr;
    ElidedLabel* rmsLabel_ = nullptr;
    ElidedLabel* syncLabel_ = nullptr;
    ElidedLabel* answerLabel_ = nullptr;
    ElidedLabel* cursorLabel_ = nullptr;
};

}  // namespace rm
