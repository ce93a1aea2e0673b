/*
 * The exercise window: a panel beside the console that shows the current task of a planned run,
 * its last console actions, the verdict and hints, and at the end a summary with the report files.
 * The constructor builds labels and drawn keys, routes the session's onChange to refresh, and then
 * either calls begin at once with the known trainee or waits for a NamePrompt, which restarts the
 * session clock first. begin reserves the report files, makes the session the console's observer
 * and writes a first report. The report is written again after a hint, after each judged change,
 * on finishReport and in the destructor, and write failures go to reportFailure. PlaceBeside works
 * out where the window and the console go on the screen.
 */
#include "trainer/exercise/exercise_form.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>

#include "common/files.h"
#include "trainer/windows/trainer_windows.h"
#include "trainer/windows/main_form.h"
#include "trainer/ui/error_reporter.h"
#include "trainer/windows/console_marks.h"
#include "trainer/windows/help_windows.h"
#include "trainer/windows/window_fonts.h"

namespace trainer::exercise {
namespace {

// The console's panel grey, its lamp amber and green, and a signal red.
const QColor kPanelGrey(64, 64, 64);
const QColor kAmber(255, 196, 64);
const QColor kRightGreen(120, 230, 120);
const QColor kWrongRed(255, 120, 100);
const QColor kSoftGrey(200, 200, 200);

constexpr QSize kClientSize{330, 410};
constexpr QSize kButtonSize{98, 26};
constexpr int kGap = 4;
// Only the newest this many console actions are listed in the steps area; see stepsText.
constexpr int kShownSteps = 8;

// A light console key, drawn: a bevelled face with a soft top-down gradient.
QImage keyImage(QSize size) {
    // A premultiplied ARGB image filled transparent, so the corners outside the rounded face stay
    // see-through.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, size.height());
    face.setColorAt(0, QColor(236, 236, 228));
    face.setColorAt(1, QColor(168, 168, 160));
    p.setPen(QPen(QColor(24, 24, 24), 2));
    p.setBrush(face);
    // Inset by one pixel so that the 2 px pen stays inside the image instead of being clipped at
    // the edges.
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    // The half-pixel y puts the 1 px highlight exactly on one pixel row instead of smearing it
    // over two.
    p.drawLine(QPointF(5, 3.5), QPointF(size.width() - 5, 3.5));
    return image;
}

// One line per finding, each with a bullet; an empty list gives an empty string.
QString bullets(const QList<Finding>& findings) {
    QStringList lines;
    for (const Finding& f : findings) lines.append(QStringLiteral("• ") + f.message());
    return lines.join(u'\n');
}

}  // namespace

TExercise_form::TExercise_form(Console& console, QList<Task> plan, QDateTime started,
                               RunSettings settings)
    : Form(QStringLiteral("Exercise_form"), kClientSize, kPanelGrey, false),
      console_(console),
      session_(std::move(plan), started),
      settings_(std::move(settings)) {
    // A provisional title, task 1 of all planned tasks; refresh replaces it straight away.
    setWindowTitle(text(Text::Title).arg(1).arg(session_.results().size()));
    // The labels span the client width less a 12 px margin on each side: 330 - 24 = 306.
    const int w = kClientSize.width() - 2 * 12;
    title_ = addLabel(QStringLiteral("exercise_title"), {12, 8, w, 20}, kAmber, 16, true);
    task_ = addLabel(QStringLiteral("exercise_task"), {12, 30, w, 40}, Qt::white, 15, true);
    instruction_ =
        addLabel(QStringLiteral("exercise_instruction"), {12, 70, w, 34}, kSoftGrey, 13, false);
    stepsCaption_ =
        addLabel(QStringLiteral("exercise_steps_caption"), {12, 106, w, 16}, Qt::white, 13, true);
    // The rect is empty, so addLabel sets no geometry and the scroll area's layout sizes the
    // label.
    steps_ = addLabel(QStringLiteral("exercise_steps"), {}, Qt::white, 14, false);
    steps_->setContentsMargins(6, 4, 6, 4);
    scrolled(QStringLiteral("exercise_steps_area"), {12, 124, w, 120}, {steps_}, Qt::black);
    verdict_ = addLabel(QStringLiteral("exercise_verdict"), {}, Qt::white, 14, true);
    hint_ = addLabel(QStringLiteral("exercise_hint"), {}, kAmber, 14, false);
    scrolled(QStringLiteral("exercise_feedback_area"), {12, 250, w, 122}, {verdict_, hint_},
             kPanelGrey);
    // The three keys spread over the width w: (306 - 3 * 98) / 2 = 6, giving left edges 12, 116
    // and 220, and 220 also equals 330 - 12 - 98.
    const int buttonGap = (w - 3 * kButtonSize.width()) / 2;
    addButton(QStringLiteral("hint_button"), Text::HintButton, {12, 378},
              [this] { hint_buttonClick(); });
    addButton(QStringLiteral("help_button"), Text::HelpButton,
              {12 + kButtonSize.width() + buttonGap, 378}, [this] { help_buttonClick(); });
    addButton(QStringLiteral("give_up_button"), Text::GiveUpButton,
              {kClientSize.width() - 12 - kButtonSize.width(), 378},
              [this] { give_up_buttonClick(); });
    MakeDragHandle(this, this, anchor_);

    // Console marks are made only when some task of the plan is guided and the main form exists;
    // otherwise marks_ stays empty and every use checks it.
    const bool guided = std::any_of(session_.results().begin(), session_.results().end(),
                                    [](const TaskResult& r) { return r.task.mode == Mode::Guided; });
    if (TMain_form* main = Windows().Main_form; main && guided) marks_ = new ConsoleMarks(main);
    // Each session change redraws the window, and a judged change also writes the report (see
    // refresh).
    session_.onChange = [this](bool judged) { refresh(judged); };
    // The pass percent is set before the first refresh, so that nothing is shown or written with
    // the default.
    session_.setPassPercent(settings_.passPercent);
    refresh(false);
    // With no trainee name the run waits for the prompt, and the hint and give-up keys ignore
    // clicks while prompt_ is set.
    if (settings_.trainee.isEmpty()) {
        prompt_ = new NamePrompt(this, [this](const QString& name) {
            // deleteLater, not delete, because this runs inside the prompt's own callback; prompt_
            // is cleared at once so the keys work again.
            prompt_->deleteLater();
            prompt_ = nullptr;
            // Restarting the clock keeps the time spent typing the name out of the run.
            session_.restart(QDateTime::currentDateTime());  // the run begins now
            begin(name);
        });
    } else {
        begin(settings_.trainee);
    }
}

void TExercise_form::begin(const QString& trainee) {
    session_.setTrainee(trainee);
    try {
        // If the files cannot be reserved, writer_ stays null: the run goes on, writeReport does
        // nothing and the summary lists no files.
        writer_ = std::make_unique<ReportWriter>(
            ReserveReport(settings_.reportDir, session_.started(), trainee));
    } catch (const common::FileError& e) {
        reportFailure(e.message());
    }
    // The session becomes the console's observer only now, so console actions count only once a
    // trainee is known.
    console_.observer = &session_;
    refresh(false);
    writeReport();
}

TExercise_form::~TExercise_form() {
    // The observer is cleared only if it is still this session, so an observer set by someone else
    // is left in place.
    if (console_.observer == &session_) console_.observer = nullptr;
    // The run is ended before the final write, so the last report holds the finished run.
    session_.endRun();
    delete marks_.data();
    writeReport();  // the run as it stands at the end; the writer waits for it
}

QLabel* TExercise_form::addLabel(const QString& name, QRect rect, QColor colour, int cellHeight,
                                 bool bold) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    if (rect.isValid()) label->setGeometry(rect);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(FontWithCellHeight(QStringLiteral("Arial"), cellHeight, bold));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    // Clicks pass through the label to the form beneath, so the window can be dragged anywhere on
    // the text.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);  // the background drags
    return label;
}

// Labels stacked in a scroll area, so that a long verdict or summary is never cut off.
void TExercise_form::scrolled(const QString& name, QRect rect, const QList<QLabel*>& labels,
                              QColor background) {
    auto* area = new QScrollArea(this);
    area->setObjectName(name);
    // Word wrap, no horizontal scroll bar and a resizable content widget make long text grow
    // downward and scroll vertically.
    area->setGeometry(rect);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    QPalette p = content->palette();
    p.setColor(QPalette::Window, background);
    content->setPalette(p);
    content->setAutoFillBackground(true);
    area->setPalette(p);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QLabel* label : labels) layout->addWidget(label);
    // The stretch keeps the labels at the top when their text is shorter than the area.
    layout->addStretch();
    area->setWidget(content);
}

void TExercise_form::addButton(const QString& name, Text caption, QPoint pos,
                               const Handler& click) {
    // A key is two widgets, the drawn face and its caption; both get the click and the hand cursor
    // and both go into buttons_, so they hide and show together.
    auto* key = new PictureControl(this, name, {pos, kButtonSize});
    key->setImage(keyImage(kButtonSize));
    auto* label = new CaptionLabel(this, name + QStringLiteral("_caption"), text(caption), pos,
                                   Qt::black, 12);
    // The caption is centred on the face: a 60 px wide caption sits at pos.x() + (98 - 60) / 2 =
    // pos.x() + 19.
    label->move(pos.x() + (kButtonSize.width() - label->width()) / 2,
                pos.y() + (kButtonSize.height() - label->height()) / 2);
    for (QWidget* widget : {static_cast<QWidget*>(key), static_cast<QWidget*>(label)}) {
        widget->setCursor(Qt::PointingHandCursor);
        OnClick(widget, click);
        buttons_.append(widget);
    }
}

// Tries right, left, below and above the console, in that order, leaving the console where it is;
// only when none fits is the console moved as well.
Placement PlaceBeside(QRect c, QSize w, QRect area) {
    // std::clamp needs low <= high, so high is raised to low when the window is larger than the
    // area; the result is then the low edge.
    const auto clamp = [](int v, int low, int high) { return std::clamp(v, low, std::max(low, high)); };
    // QRect::right() and bottom() are inclusive, hence the + 1: a 1920 wide area and a 330 wide
    // window give maxX = 1590.
    const int minX = area.left(), maxX = area.right() + 1 - w.width();
    const int minY = area.top(), maxY = area.bottom() + 1 - w.height();
    const int rightX = c.right() + 1 + kGap, leftX = c.left() - kGap - w.width();
    const int belowY = c.bottom() + 1 + kGap, aboveY = c.top() - kGap - w.height();
    // For example, a console ending at x = 1500 gives rightX = 1505, which is at most 1590, so the
    // window goes on the right at the console's top, clamped to the screen.
    if (rightX <= maxX) return {c.topLeft(), {rightX, clamp(c.top(), minY, maxY)}};
    if (leftX >= minX) return {c.topLeft(), {leftX, clamp(c.top(), minY, maxY)}};
    if (belowY <= maxY) return {c.topLeft(), {clamp(c.left(), minX, maxX), belowY}};
    if (aboveY >= minY) return {c.topLeft(), {clamp(c.left(), minX, maxX), aboveY}};
    // Move the console: side by side when the widths fit, else one above the other.
    const int pairWidth = c.width() + kGap + w.width();
    const int pairHeight = c.height() + kGap + w.height();
    if (pairWidth <= area.width()) {
        // The pair is centred across the area: a 1000 px console and a 330 px window make 1334, so
        // x = (1920 - 1334) / 2 = 293.
        const int x = area.left() + (area.width() - pairWidth) / 2;
        const int y = clamp(c.top(), minY, area.bottom() + 1 - std::max(c.height(), w.height()));
        return {{x, y}, {x + c.width() + kGap, y}};
    }
    if (pairHeight <= area.height()) {
        const int y = area.top() + (area.height() - pairHeight) / 2;
        const int x = clamp(c.left(), minX, area.right() + 1 - std::max(c.width(), w.width()));
        return {{x, y}, {x, y + c.height() + kGap}};
    }
    // Neither arrangement fits, so the window is put on whichever side of the console has more
    // room and clamped onto the screen, where it may overlap the console.
    const bool rightHasMore = area.right() - c.right() >= c.left() - area.left();
    return {c.topLeft(), {clamp(rightHasMore ? rightX : leftX, minX, maxX), clamp(c.top(), minY, maxY)}};
}

void TExercise_form::placeBeside(QWidget& console) {
    const QScreen* screen = console.screen() ? console.screen() : QGuiApplication::primaryScreen();
    // With no screen at all a large fixed area is used, so the sums below still have bounds.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    const QRect c = console.frameGeometry();
    const Placement p = PlaceBeside(c, frameGeometry().size(), area);
    // Both widgets are moved by the difference between the wanted and the current frame corner, so
    // any frame offset between pos() and frameGeometry() stays out of the result.
    if (p.console != c.topLeft()) console.move(console.pos() + (p.console - c.topLeft()));
    move(pos() + (p.window - frameGeometry().topLeft()));
}

void TExercise_form::hint_buttonClick() {
    // The hint text is worked out from the console's current state; noteHint counts it, and the
    // report is written at once.
    if (session_.finished() || prompt_) return;
    hint_->setText(text(Text::Hint).arg(session_.hint(console_.state)));
    session_.noteHint();
    writeReport();
}

void TExercise_form::help_buttonClick() {
    if (session_.finished()) return;
    // The help file is chosen by the current exercise's name.
    const QString file = QStringLiteral("..\\help\\%1.txt").arg(session_.currentResult().task.exercise->name);
    if (THELP_Message_form* help = Windows().HELP_Message_form) {
        RunGuarded([&] { help->ShowHelp(file); });
    }
}

void TExercise_form::give_up_buttonClick() {
    if (session_.finished() || prompt_) return;
    // Giving up takes two clicks: the first asks, the second gives up; any session change in
    // between clears the question through refresh.
    if (!giveUpAsked_) {
        giveUpAsked_ = true;
        hint_->setText(text(Text::GiveUpAsk));
        return;
    }
    giveUpAsked_ = false;
    session_.giveUp(console_.state);
}

void TExercise_form::refresh(bool judged) {
    const int total = int(session_.results().size());
    // The hint line is cleared when the task changes or when a give-up question is pending, so the
    // question is withdrawn.
    if (shownTask_ != session_.current() || giveUpAsked_) hint_->clear();
    giveUpAsked_ = false;  // anything done on the console withdraws the question
    shownTask_ = session_.current();
    verdict_->setText(verdictText());
    const bool wrongNow = session_.lastVerdict() && !session_.lastVerdict()->correct &&
                          session_.lastVerdictTask() == session_.current();
    const bool right = session_.lastVerdict() && session_.lastVerdict()->correct;
    QPalette p = verdict_->palette();
    // The verdict is green only when the last verdict was correct, and red otherwise.
    p.setColor(QPalette::WindowText, wrongNow || !right ? kWrongRed : kRightGreen);
    verdict_->setPalette(p);
    if (session_.finished()) {
        title_->setText(text(Text::Title).arg(total).arg(total));
        const int right = int(std::count_if(
            session_.results().begin(), session_.results().end(),
            [](const TaskResult& r) { return r.outcome == Outcome::Right; }));
        task_->setText(right == total ? text(Text::AllDone)
                                      : text(Text::PartDone).arg(right).arg(total));
        instruction_->clear();
        stepsCaption_->setText(text(Text::Summary));
        steps_->setText(summaryText());
        for (QWidget* button : buttons_) button->hide();
        if (marks_) marks_->setMarks({});
        if (auto* feedback = findChild<QScrollArea*>(QStringLiteral("exercise_feedback_area"))) {
            // With the keys hidden, the feedback area is stretched down to 8 px above the bottom:
            // 410 - 8 - 250 = 152 px tall.
            feedback->resize(feedback->width(), kClientSize.height() - 8 - feedback->y());
        }
    } else {
        const TaskResult& r = session_.currentResult();
        title_->setText(text(Text::Title).arg(session_.current() + 1).arg(total));
        QString task = text(Text::Task).arg(r.task.exercise->caption);
        // Check exercises are about no cell, so only the other kinds name one.
        if (r.task.exercise->kind != Kind::Check) {
            task += QStringLiteral(". ") + text(Text::TaskCell).arg(CellText(r.task.cell));
        }
        task_->setText(task);
        instruction_->setText(text(Text::Instruction));
        stepsCaption_->setText(text(Text::Steps));
        steps_->setText(stepsText());
        showMode(r.task.mode);
    }
    if (judged) writeReport();
}

// Guided: the step on the console and in one line, a wrong action named at once; test: no
// hint button.
void TExercise_form::showMode(Mode mode) {
    if (mode != Mode::Practice) {
        title_->setText(title_->text() + QStringLiteral(" · ") + ModeCaption(mode).toUpper());
    }
    for (QWidget* button : buttons_) {
        if (button->objectName().startsWith(QLatin1String("hint_button"))) {
            button->setVisible(mode != Mode::Test);
        }
    }
    const GuideStep step = mode == Mode::Guided ? session_.guide(console_.state) : GuideStep{};
    if (marks_) marks_->setMarks(step.controls);
    QPalette p = instruction_->palette();
    p.setColor(QPalette::WindowText, mode == Mode::Guided ? kRightGreen : kSoftGrey);
    instruction_->setPalette(p);
    if (mode != Mode::Guided) return;
    instruction_->setText(step.line);
    if (!session_.wrongAction().isEmpty()) hint_->setText(session_.wrongAction());
}

QString TExercise_form::verdictText() const {
    const std::optional<Verdict>& v = session_.lastVerdict();
    if (!v) return {};
    // The judged task may already lie behind the current one, so the verdict is read from the task
    // the session last judged.
    const TaskResult& judged = session_.results()[session_.lastVerdictTask()];
    const QString next =
        session_.finished() ? QString() : text(Text::Next).arg(session_.current() + 1);
    if (judged.outcome == Outcome::Right) {
        return text(Text::Right)
            .arg(judged.task.exercise->caption)
            .arg(judged.tryCount())
            .arg(QString::number(double(judged.elapsedMs(0)) / 1000.0, 'f', 1), next);
    }
    if (judged.outcome == Outcome::GaveUp) {
        return text(Text::GaveUp) + u'\n' + bullets(v->findings) + u'\n' + next;
    }
    QString wrong = text(Text::Wrong).arg(judged.tryCount()) + u'\n' + bullets(v->findings);
    if (!v->advice.isEmpty()) wrong += u'\n' + text(Text::Advice).arg(v->advice);
    return wrong;
}

QString TExercise_form::stepsText() const {
    const QList<Action>& actions = session_.currentResult().actions;
    if (actions.isEmpty()) return text(Text::NoSteps);
    QStringList lines;
    // Starts kShownSteps from the end, or at 0 when there are fewer: with 11 actions it starts at
    // index 3 and shows 8 lines.
    for (qsizetype i = std::max<qsizetype>(0, actions.size() - kShownSteps); i < actions.size();
         ++i) {
        lines.append(QStringLiteral("%1  %2").arg(FormatTime(actions[i].ms), Describe(actions[i])));
    }
    return lines.join(u'\n');
}

QString TExercise_form::summaryText() const {
    QStringList lines;
    for (int i = 0; i < session_.results().size(); ++i) {
        const TaskResult& r = session_.results()[i];
        lines.append(text(Text::SummaryLine)
                         .arg(i + 1)
                         .arg(r.task.exercise->caption, OutcomeText(r.outcome))
                         .arg(r.tryCount()));
    }
    lines.append(QString());
    if (writer_) {
        lines.append(text(Text::ReportFiles).arg(QDir::toNativeSeparators(
            QFileInfo(writer_->textPath()).absolutePath())));
        for (const QString& file : {writer_->textPath(), writer_->csvPath()}) {
            lines.append(QFileInfo(file).fileName());
        }
    }
    return lines.join(u'\n');
}

void TExercise_form::writeReport() {
    if (!writer_) return;
    writer_->write(session_, this, [this](const QString& message) { reportFailure(message); });
}

void TExercise_form::reportFailure(const QString& message) {
    // The file name is one long word that a word-wrapped label would cut off before the
    // reason: it may break after each folder separator instead.
    const QString shown = text(Text::ReportFailed).arg(message);
    // A zero-width space after each slash lets the label wrap the path at folder breaks; the
    // tooltip keeps the text unchanged.
    hint_->setText(QString(shown).replace(u'/', QStringLiteral("/\u200B")));
    hint_->setToolTip(shown);
    // An unattended run has no one reading the window; once per distinct failure.
    if (!reportFailed_ || message != lastReportFailure_) {
        std::fprintf(stderr, "trainer: %s\n", qPrintable(shown));
    }
    reportFailed_ = true;
    lastReportFailure_ = message;
}

bool TExercise_form::finishReport() {
    writeReport();
    // Waits for the writer to finish, so this last write has a result before the flag below is
    // read.
    if (writer_) writer_->waitForDone();
    // The failure of that last write is queued to this window: deliver it now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // false if any write during the run failed, since reportFailed_ is never reset.
    return !reportFailed_;
}

std::unique_ptr<TExercise_form> StartExercises(Console& console, QList<Task> plan,
                                               RunSettings settings) {
    // The run's start time is the moment the window is made; the prompt, if shown, restarts it
    // later.
    auto form = std::make_unique<TExercise_form>(console, std::move(plan),
                                                 QDateTime::currentDateTime(), std::move(settings));
    if (TMain_form* main = Windows().Main_form) form->placeBeside(*main);
    form->show();
    return form;
}

}  // namespace trainer::exercise
