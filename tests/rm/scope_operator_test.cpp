// rm-scope as an operator uses it, offscreen and without KR: the keys zoom, pan and come
// home; the target table and the scope hook the same target; Enter edits and Delete asks
// once; data blocks switch for all and for one; a stale scope is dimmed and its sweep
// stands; the look comes back in the next run; the status bar gives way without losing text.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "rm/scope/elided_label.h"
#include "rm/scope/scope_settings.h"
#include "rm/scope/scope_view.h"
#include "rm/scope/scope_window.h"
#include "rm/scope/target_table.h"
#include "wire/fields.h"
#include "wire/protocol.h"

namespace rm {
namespace {

QByteArray TargetBlock(int number, double azimuth, double distance) {
    kr::TargetFields t;
    t.number = number;
    t.azimuth = azimuth;
    t.distance = distance;
    t.speedClass = 3.2;
    t.kindCode = 2;
    return kr::EncodeCodogramPayload(kr::MakeTargetCodogram(t, 1, true));
}

class ScopeOperatorTest : public ::testing::Test {
protected:
    ScopeOperatorTest() {
        // What this test remembers stays in its own folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        window_ = std::make_unique<ScopeWindow>(ScopeOptions{});
        window_->resize(1100, 800);
        window_->show();
    }

    void press(const char* key) {
        QAction* action = window_->findChild<QAction*>(QLatin1String(key));
        ASSERT_TRUE(action) << key;
        action->trigger();
    }
    void addTargets(std::initializer_list<std::pair<int, double>> numbersAndAzimuths) {
        for (const auto& [n, az] : numbersAndAzimuths) {
            window_->scene().apply(TargetBlock(n, az, 600), window_->now());
        }
        view()->sceneChanged(Scene::kTargetsChanged);
        window_->table()->refresh();
    }
    ScopeView* view() { return window_->view(); }
    QImage paint() {
        QImage image(view()->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        view()->paintScope(painter, image.rect());
        return image;
    }

    QTemporaryDir settings_;
    std::unique_ptr<ScopeWindow> window_;
};

TEST_F(ScopeOperatorTest, EveryActionHasItsOwnKey) {
    QList<QAction*> actions = window_->actions() + view()->actions();
    ASSERT_GE(actions.size(), 30);
    std::set<QString> keys;
    for (QAction* action : actions) {
        ASSERT_FALSE(action->shortcuts().isEmpty()) << action->objectName().toStdString();
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_TRUE(keys.insert(key.toString()).second)
                << key.toString().toStdString() << " twice";
        }
    }
    EXPECT_TRUE(keys.count(QStringLiteral("F1")));
}

TEST_F(ScopeOperatorTest, KeysZoomPanAndComeHome) {
    EXPECT_NEAR(view()->range(), kMaxViewRange, 1e-9);
    press("key_zoom_out");  // already the full range
    EXPECT_NEAR(view()->range(), kMaxViewRange, 1e-9);
    press("key_zoom_in");
    press("key_zoom_in");
    EXPECT_NEAR(view()->range(), kMaxViewRange / kZoomStep / kZoomStep, 1e-6);
    for (int i = 0; i < 40; ++i) press("key_zoom_in");
    EXPECT_NEAR(view()->range(), kMinViewRange, 1e-9);
    // The range chooser shows a range of its own list, or the range as a hint.
    auto* range = window_->findChild<QComboBox*>(QStringLiteral("range"));
    EXPECT_EQ(range->currentIndex(), -1);
    EXPECT_EQ(range->placeholderText(), QStringLiteral("50"));

    const ViewTransform& t = view()->transform();
    press("key_right");  // the centre goes east, an eighth of the face
    EXPECT_NEAR(t.centreY(), kMinViewRange / 8, 1e-9);
    EXPECT_NEAR(t.centreX(), 0, 1e-9);
    press("key_up");
    press("key_up");
    EXPECT_NEAR(t.centreX(), kMinViewRange / 4, 1e-9);
    EXPECT_FALSE(t.centredOnStation());
    press("key_home");
    EXPECT_TRUE(t.centredOnStation());
    EXPECT_NEAR(view()->range(), kMinViewRange, 1e-9);  // Home keeps the range
    press("key_full_range");
    EXPECT_NEAR(view()->range(), kMaxViewRange, 1e-9);
    EXPECT_EQ(range->currentText(), QStringLiteral("1638.2"));

    // The wheel zooms about the mouse: the plane point under it stays there.
    const QPointF mouse = t.faceCentre() + QPointF(120, -80);
    const Position under = view()->fromScreen(mouse);
    QWheelEvent wheel(mouse, view()->mapToGlobal(mouse), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view(), &wheel);
    EXPECT_NEAR(view()->range(), kMaxViewRange / kZoomStep / kZoomStep, 1e-6);
    const QPointF now = view()->toScreen(under.x, under.y);
    EXPECT_NEAR(now.x(), mouse.x(), 1e-6);
    EXPECT_NEAR(now.y(), mouse.y(), 1e-6);
    // A middle-button drag moves the picture with the mouse.
    QTest::mousePress(view(), Qt::MiddleButton, {}, mouse.toPoint());
    QTest::mouseMove(view(), mouse.toPoint() + QPoint(-60, 40));
    QTest::mouseRelease(view(), Qt::MiddleButton, {}, mouse.toPoint() + QPoint(-60, 40));
    const QPointF dragged = view()->toScreen(under.x, under.y);
    EXPECT_NEAR(dragged.x(), mouse.x() - 60, 1.01);
    EXPECT_NEAR(dragged.y(), mouse.y() + 40, 1.01);
}

TEST_F(ScopeOperatorTest, SettingsWithARangeScaleSetTheRange) {
    press("key_right");
    kr::SettingsFields settings;
    settings.rangeScale = 200;
    window_->applySettings(settings);
    EXPECT_NEAR(view()->range(), 200, 1e-9);
    EXPECT_EQ(window_->findChild<QComboBox*>(QStringLiteral("range"))->currentText(),
              QStringLiteral("200"));
}

TEST_F(ScopeOperatorTest, TableAndScopeHookTheSameTarget) {
    addTargets({{4, 30}, {9, 200}, {12, 300}});
    TargetTable* table = window_->table();
    ASSERT_EQ(table->model()->rowCount(), 3);

    // A click on the target on the scope selects its row.
    const SceneTarget& nine = window_->scene().targets().at(9);
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->toScreen(nine.at.x, nine.at.y).toPoint());
    EXPECT_EQ(view()->hooked(), 9);
    EXPECT_EQ(table->currentIndex().row(), table->visualRowOf(9));
    // Sorted the other way, the row follows the target.
    table->sortByColumn(TargetTableModel::Number, Qt::DescendingOrder);
    EXPECT_EQ(table->visualRowOf(12), 0);
    table->selectRow(0);
    EXPECT_EQ(view()->hooked(), 12);
    press("key_hook_next");  // next by number: round to the first
    EXPECT_EQ(view()->hooked(), 4);
    EXPECT_EQ(table->currentIndex().row(), table->visualRowOf(4));

    // The hooked target goes: nothing is hooked, its row is gone.
    window_->scene().apply(TargetBlock(4, 13, 666), window_->now());
    view()->sceneChanged(Scene::kTargetsChanged);
    table->refresh();
    EXPECT_EQ(view()->hooked(), 0);
    EXPECT_EQ(table->model()->rowCount(), 2);
}

TEST_F(ScopeOperatorTest, EnterEditsAndDeleteAsksOnceForTheHookedTarget) {
    addTargets({{6, 90}});
    std::vector<int> edited;
    window_->askTarget = [&](const TargetForm& initial, bool editing) -> std::optional<TargetForm> {
        if (editing) edited.push_back(initial.number);
        return std::nullopt;
    };
    QStringList asked;
    window_->confirm = [&](const QString& question) {
        asked << question;
        return false;
    };
    press("key_edit");
    press("key_delete");
    EXPECT_TRUE(edited.empty());  // nothing hooked, nothing done
    EXPECT_TRUE(asked.isEmpty());
    view()->setHooked(6);
    press("key_edit");
    EXPECT_EQ(edited, std::vector<int>{6});
    press("key_delete");
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete target 6?")});
    EXPECT_TRUE(window_->scene().targets().count(6));  // refused: still there
}

TEST_F(ScopeOperatorTest, DataBlocksSwitchForAllAndForTheHookedOne) {
    addTargets({{2, 45}, {3, 135}});
    EXPECT_TRUE(view()->dataBlockShown(2));
    TargetTableModel* model = window_->table()->targets();
    const auto checked = [&](int number) {
        return model->index(model->rowOf(number), TargetTableModel::Block).data(Qt::CheckStateRole);
    };
    EXPECT_EQ(checked(2), Qt::Checked);
    press("key_blocks");
    EXPECT_FALSE(view()->dataBlockShown(2));
    EXPECT_FALSE(view()->dataBlockShown(3));
    EXPECT_EQ(checked(3), Qt::Unchecked);
    view()->setHooked(3);
    press("key_block");
    EXPECT_FALSE(view()->dataBlockShown(2));
    EXPECT_TRUE(view()->dataBlockShown(3));
    EXPECT_EQ(checked(3), Qt::Checked);
    press("key_blocks");  // all on again, one switch for all
    EXPECT_TRUE(view()->dataBlockShown(2));
    EXPECT_TRUE(view()->dataBlockShown(3));

    // The block is drawn beside the target: more lit pixels there with it than without.
    const SceneTarget& t = window_->scene().targets().at(2);
    const QPointF at = view()->toScreen(t.at.x, t.at.y);
    const auto lit = [&](const QImage& image) {
        int count = 0;
        for (int x = 14; x < 70; ++x) {
            for (int y = -30; y < 8; ++y) {
                count += qGreen(image.pixel((at + QPointF(x, y)).toPoint())) > 150;
            }
        }
        return count;
    };
    const int with = lit(paint());
    press("key_blocks");
    EXPECT_GT(with, lit(paint()) + 40);
}

TEST(ScopeStaleTest, StaleScopeIsDimmedAndItsSweepStands) {
    Scene scene;
    qint64 now = 1000;
    ScopeView view(scene, [&now] { return now; });
    view.resize(700, 600);
    const auto paint = [&] {
        QImage image(view.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        view.paintScope(painter, image.rect());
        return image;
    };
    paint();  // lays the face out
    scene.apply(QByteArray("SYNC 120 0 0 0", 15), now);
    kr::Codogram line = kr::MakeLineCodogram(270, 500, 0, 400, 1, 0, true, kr::kPolarForm);
    scene.apply(kr::EncodeCodogramPayload(line), now);
    scene.apply(kr::EncodeCodogramPayload(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)), now);
    view.sceneChanged(Scene::kMapChanged | Scene::kSweepChanged);
    const SceneLine& l = scene.lines()[0];
    const QPointF middle = (view.toScreen(l.x1, l.y1) + view.toScreen(l.x2, l.y2)) / 2;
    const auto bright = [&](const QImage& image) {
        int best = 0;
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                best = std::max(best, qGreen(image.pixel(middle.toPoint() + QPoint(dx, dy))));
            }
        }
        return best;
    };
    const int live = bright(paint());
    view.setStale(QStringLiteral("No data from KR for 3 s"), now);
    EXPECT_TRUE(view.stale());
    const QImage stale = paint();
    EXPECT_LT(bright(stale), live * 0.7);
    EXPECT_GT(bright(stale), live * 0.2);  // dimmed, still there
    // The sweep stands where it was when the data stopped; live, it turns on.
    now += 1500;
    EXPECT_EQ(paint(), stale);
    view.setStale(QString());
    const QImage again = paint();
    EXPECT_EQ(bright(again), live);
    EXPECT_NE(again, stale);
}

TEST_F(ScopeOperatorTest, WithoutAConnectionTheFaceSaysSo) {
    QTest::qWait(400);  // the next check of the data's age
    EXPECT_TRUE(view()->stale());
}

TEST_F(ScopeOperatorTest, TheLookComesBackInTheNextRun) {
    press("key_zoom_in");
    press("key_right");
    press("key_night");
    window_->trailBox()->setValue(240);
    press("key_blocks");
    window_->panelDock()->hide();
    const double range = view()->range();
    const double cx = view()->transform().centreX(), cy = view()->transform().centreY();
    window_->close();  // remembers
    window_.reset();

    ScopeWindow next{ScopeOptions{}};
    EXPECT_NEAR(next.view()->range(), range, 1e-9);
    EXPECT_NEAR(next.view()->transform().centreX(), cx, 1e-9);
    EXPECT_NEAR(next.view()->transform().centreY(), cy, 1e-9);
    EXPECT_EQ(next.view()->palette(), ScopePalette::Night);
    EXPECT_EQ(next.view()->trailSeconds(), 240);
    EXPECT_FALSE(next.view()->dataBlocks());
    EXPECT_TRUE(next.panelDock()->isHidden());

    // A range on the command line wins over the remembered one.
    ScopeOptions options;
    options.range = 400;
    options.rangeGiven = true;
    ScopeWindow given{options};
    EXPECT_NEAR(given.view()->range(), 400, 1e-9);

    // The last KR and RM are those of the last registration; nonsense is not taken.
    EXPECT_FALSE(ReadLastConnection());
    WriteLastConnection({QStringLiteral("10.0.0.7"), 3049, 4});
    const auto last = ReadLastConnection();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->host, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(last->port, 3049);
    EXPECT_EQ(last->rm, 4);
    WriteLastConnection({QStringLiteral("10.0.0.7"), 3049, 9});
    EXPECT_FALSE(ReadLastConnection());
}

// Started from the remembered KR, which does not answer: the operator is asked once for
// another, and the scope goes there.
TEST_F(ScopeOperatorTest, WhenTheRememberedKrFailsTheConnectDialogOpens) {
    QTcpServer closed;  // a port of this host with nothing listening any more
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ScopeOptions options;
    options.port = port;
    options.askWhenRefused = true;
    ScopeWindow window(options);
    int asked = 0;
    window.askAddress = [&](const ScopeOptions& was) -> std::optional<ScopeOptions> {
        ++asked;
        EXPECT_EQ(was.port, port);
        ScopeOptions next = was;
        next.port = quint16(port == 65534 ? 1 : port + 1);  // (also nothing there)
        next.rm = 3;
        return next;
    };
    window.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked > 0; }, 5000));
    QTest::qWait(1500);  // the new address fails too: no second question
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.options().rm, 3);
    EXPECT_EQ(window.scene().targets().size(), 0u);
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("RM 3")));
}

TEST(ElidedLabelTest, ShortOfRoomItEndsInAnEllipsisAndKeepsTheWholeText) {
    const QString text = QStringLiteral("not connected: connection refused; next attempt in 8 s");
    ElidedLabel label;
    label.setText(text);
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), text);
    label.resize(label.sizeHint().width() / 2, label.sizeHint().height());
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
    EXPECT_LT(label.shownText().size(), text.size());
    EXPECT_EQ(label.text(), text);
    EXPECT_LT(label.minimumSizeHint().width(), label.sizeHint().width() / 4);
    // A part that says most keeps a width of its own, never more than its whole text.
    label.setLeastWidth(150);
    EXPECT_GE(label.minimumSizeHint().width(), 150);
    label.setText(QStringLiteral("RM 1"));
    EXPECT_LE(label.minimumSizeHint().width(), label.sizeHint().width());
}

}  // namespace
}  // namespace rm
